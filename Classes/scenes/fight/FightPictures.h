// The fight's own pictures (background, effects, digits, life bar) are made without their pixels
// and decoded off the main thread, in the order asked: building the fight does not wait for a
// single file. A picture drawn before its pixels arrive is decoded then, as any other.
#pragma once
#include <string>
#include <vector>

#include "stage/render/Renderer.h"
#include "stage/render/Texture.h"
#include "stage/sprite/Sprite.h"

// The picture `file`, its decoding queued (the cached one when another fight asked for it
// first); null (with a log line) when it is missing.
stage::Texture* LoadFightPicture(const std::string& file);
// A sprite of that picture; null (with a log line) when it is missing.
stage::Sprite* FightPictureSprite(const std::string& file);

// The hub's own sheets (its walking fighter alone is 5.6 MB decoded) are not shown during a fight,
// which is the session's peak of memory. As a fight starts, those the screen beneath did not draw
// in its last frames are let go over the next frames (a sheet it still shows stays); as the last
// fight ends they are decoded again off the main thread and uploaded over the settlement's frames,
// so that the hub finds them resident.
void LetGoOfHubSheets();
// Sheets decoded ahead for screens to come (the pack's, the faction's) wait beside the memory made
// ready for their upload, a second copy: as a fight starts, that memory of a sheet never drawn
// yet is let go (its upload will take fresh memory).
void LetGoOfIdleUploadMemory();
void BringBackHubSheets();
// Uploads as much as the renderer takes this frame of `pictures` whose pixels have arrived, in
// their order, and takes them off the list (with those drawn already); the rest wait.
void UploadArrivedPictures(stage::Renderer& renderer, std::vector<stage::RefPtr<stage::Texture>>& pictures);
// Uploads what the renderer takes this frame of the hub's sheets that are back (the settlement's
// drawing; without a settlement they are uploaded when the hub first draws them).
void UploadHubSheets(stage::Renderer& renderer);
