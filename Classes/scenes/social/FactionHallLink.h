// Where the social screens reach the faction hall: the hall of a faction shown to a visitor from
// the rankings (viewer 3), or null when it cannot be made.
#pragma once

namespace stage {
class Node;
}

stage::Node* CreateFactionHallForVisitor(int factionId);
