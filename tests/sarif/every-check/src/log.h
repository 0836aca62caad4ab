/*
 * Pastes the severity onto LOG_, so LOG(WARNING) becomes LOG_WARNING, then 1.
 */
#pragma once
#define LOG_WARNING 1
#define LOG(severity) LOG_##severity
