// Face.h - a bounded piece of surface.
#ifndef GEOMETRY_FACE_H
#define GEOMETRY_FACE_H

// A face stores just its edge count; edges and vertices are returned by pointer, so forward
// declarations suffice.
class ZOREdge;
class ZORVertex;

class ZORFace {
public:
    explicit ZORFace(int iEdgeCount);

    ZOREdge* GetEdge(int iIndex) const;
    ZORVertex* GetStartVertex() const;
    int GetEdgeCount() const { return _EdgeCount; }

private:
    int _EdgeCount;
};

#endif
