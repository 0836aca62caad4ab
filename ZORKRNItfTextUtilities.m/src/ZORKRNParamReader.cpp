// ZORKRNParamReader.cpp - the abstract receiver of parameter-file entries.
#include "ZORKRNParamReader.h"

ZORKRNParamReader::ZORKRNParamReader() = default;

ZORKRNParamReader::~ZORKRNParamReader() = default;
