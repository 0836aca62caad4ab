// Body.h - a solid made of faces.
#ifndef GEOMETRY_BODY_H
#define GEOMETRY_BODY_H

#include "geometry/Face.h"

#include <vector>

// Keeps faces as raw pointers that the destructor deletes; GetFace counts from 0 and does not
// check its index.
class ZORBody {
public:
    ZORBody();
    ~ZORBody();

    void AddFace(ZORFace* iFace);
    int GetFaceCount() const { return static_cast<int>(_Faces.size()); }
    ZORFace* GetFace(int iIndex) const { return _Faces[iIndex]; }

private:
    std::vector<ZORFace*> _Faces;
};

#endif
