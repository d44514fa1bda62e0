// Session state accessors, the location pair and the ownership of the per-account caches.
#include "data/GameData.h"

#include "hexrig/protocol/EngineBufferAssert.h"

// Holds values that one screen sets and another reads, one pending location callback, and lists
// tied to one account and server. Creating the object also points failed buffer checks at the
// engine's log, so that is in place before a fight is decoded through it. onGameSessionStarted
// decides whether the lists survive a new session; the fight result, help and logo values are left
// alone by it.
GameData::GameData() { RouteBufferAssertsToEngineLog(); }

GameData::~GameData() = default;

FightSource GameData::getSource() { return m_source; }
void GameData::setSource(FightSource source) { m_source = source; }
bool GameData::getUpgrade() { return m_upgrade; }
void GameData::setUpgrade(bool upgrade) { m_upgrade = upgrade; }
bool GameData::getIsGang() { return m_isGang; }
void GameData::setIsGang(bool isGang) { m_isGang = isGang; }
std::string GameData::getUpgradeinfo() { return m_upgradeinfo; }
void GameData::setUpgradeinfo(std::string text) { m_upgradeinfo = std::move(text); }
bool GameData::getisGoodsDrop() { return m_isGoodsDrop; }
void GameData::setisGoodsDrop(bool dropped) { m_isGoodsDrop = dropped; }
std::string GameData::getGoodsDropinfo() { return m_goodsDropinfo; }
void GameData::setGoodsDropinfo(std::string text) { m_goodsDropinfo = std::move(text); }
HelpEnum GameData::getWitchHelp() { return m_witchHelp; }
void GameData::setWitchHelp(HelpEnum topic) { m_witchHelp = topic; }
bool GameData::getLogoUpdate() { return m_logoUpdate; }
void GameData::setLogoUpdate(bool update) { m_logoUpdate = update; }

void GameData::setLocationCallback(stage::Ref* target, stage::CallHandler callback) {
    m_locationCallback = stage::TargetHandler<stage::CallHandler>(target, callback);
}

// A screen that goes away drops only its own pair: if another screen has registered since, the
// targets differ and the newer pair stays.
void GameData::clearLocationCallback(stage::Ref* target) {
    if (target && m_locationCallback.target() == target) m_locationCallback.reset();
}

bool GameData::callLocationCallback() {
    // Copied first: the callback may set a new pair while it runs.
    stage::TargetHandler<stage::CallHandler> pair = m_locationCallback;
    // The member is not reset here, so the same screen can be called again until the pair is
    // cleared or replaced.
    return pair();
}

void GameData::onGameSessionStarted(const std::string& qelId, int serverId) {
    // The same account on the same server keeps its lists; moving from server 1 to server 2
    // empties them even though the account is unchanged.
    if (m_cacheOwnerKnown && qelId == m_cacheQelId && serverId == m_cacheServerId) return;
    // Caches filled before any session is known belong to nobody; they go too.
    clearAccountCaches();
    m_cacheQelId = qelId;
    m_cacheServerId = serverId;
    m_cacheOwnerKnown = true;
}

void GameData::clearAccountCaches() {
    m_friends.clear();
    for (auto& cache : m_rankCaches) cache.clear();
    m_nearUsers.clear();
    m_nearFetchTime = 0;
}
