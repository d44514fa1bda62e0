// The fight's pictures, sized from their headers and decoded by the picture loader.
#include "scenes/fight/FightPictures.h"

#include "stage/base/Log.h"
#include "stage/render/PictureLoader.h"

stage::Texture* LoadFightPicture(const std::string& file) {
    stage::Texture* texture = stage::TextureCache::instance().deferredTextureForFile(file);
    // Ignored for a picture that is resident or on its way already.
    if (texture) stage::PictureLoader::instance().load(texture);
    return texture;
}

stage::Sprite* FightPictureSprite(const std::string& file) {
    stage::Texture* texture = LoadFightPicture(file);
    if (!texture) {
        stage::logError("Sprite: no picture \"" + file + "\"");
        return nullptr;
    }
    return stage::Sprite::createWithTexture(texture);
}
