// The fight's own pictures (background, effects, digits, life bar) are made without their pixels
// and decoded off the main thread, in the order asked: building the fight does not wait for a
// single file. A picture drawn before its pixels arrive is decoded then, as any other.
#pragma once
#include <string>

#include "stage/render/Texture.h"
#include "stage/sprite/Sprite.h"

// The picture `file`, its decoding queued (the cached one when another fight asked for it
// first); null (with a log line) when it is missing.
stage::Texture* LoadFightPicture(const std::string& file);
// A sprite of that picture; null (with a log line) when it is missing.
stage::Sprite* FightPictureSprite(const std::string& file);
