// The faction hall joins here once it is built; until then the rankings' view button on a faction
// row does nothing.
#include "scenes/social/FactionHallLink.h"

stage::Node* CreateFactionHallForVisitor(int) { return nullptr; }
