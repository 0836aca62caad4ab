// Body.cpp - building bodies face by face.
#include "geometry/Body.h"

#include "geometry/Face.h"

// A body owns the faces given to it: AddFace stores the pointer itself, and the destructor deletes
// every stored face.
ZORBody::ZORBody() {}

ZORBody::~ZORBody()
{
    for (ZORFace* face : _Faces)
        delete face;
}

void ZORBody::AddFace(ZORFace* iFace) { _Faces.push_back(iFace); }

ZORFace::ZORFace(int iEdgeCount) : _EdgeCount(iEdgeCount) {}

ZOREdge* ZORFace::GetEdge(int) const { return nullptr; }

ZORVertex* ZORFace::GetStartVertex() const { return nullptr; }
