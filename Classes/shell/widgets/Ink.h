// The colour of text on the parchment and the light panels: the art there is light, so such labels
// are dark ink instead of the labels' default white.
#pragma once
#include "stage/base/Types.h"

constexpr stage::Color3B kParchmentInk{58, 38, 22};
