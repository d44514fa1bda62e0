// Where the social screens reach the faction hall: the hall of a faction shown to a visitor from
// the rankings (viewer 3). Null while the hall is not part of this build.
#pragma once

namespace stage {
class Node;
}

stage::Node* CreateFactionHallForVisitor(int factionId);
