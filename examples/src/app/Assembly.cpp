// Assembly.cpp - puts the bodies of a model together.
#include "geometry/Body.h"

#include <cstdio>

class ZORBodyList {
public:
    void Append(ZORBody* iBody) { _Bodies.push_back(iBody); }
    int GetBodyCount() const { return static_cast<int>(_Bodies.size()); }

private:
    std::vector<ZORBody*> _Bodies;
};

// The shells of an assembly are kept apart from its bodies.
class HYDBRSShell {
public:
    ZORBody* _pOwner = nullptr;
};

static ZORBody* MakeBox()
{
    ZORBody* box = new ZORBody();
    for (int side = 0; side < 6; ++side)
        box->AddFace(new ZORFace(4));
    return box;
}

int main()
{
    ZORBodyList bodies;
    bodies.ZORBodyList::Append(MakeBox());
    bodies.ZORBodyList::Append(MakeBox());

    HYDBRSShell shell;
    shell._pOwner = new ZORBody();

    std::printf("%d bodies\n", bodies.GetBodyCount());
    return 0;
}
