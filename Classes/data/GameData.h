// The state that screens hand to one another: how the current fight was started and what it
// produced, the logo and newbie flags, the help topic, the location round trip with the host,
// and the per-account caches of friends, rankings and nearby players.
#pragma once
#include "data/FightData.h"
#include "data/HelpEnum.h"
#include "data/SocialRecords.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "shell/Singleton.h"
#include "stage/base/Ref.h"

#include <memory>
#include <string>
#include <vector>

class GameData : public Singleton<GameData> {
public:
    GameData();
    virtual ~GameData();

    // Accessors of the fight result, help and logo values (strings are copied both ways).
    virtual FightSource getSource();
    virtual void setSource(FightSource source);
    virtual bool getUpgrade();
    virtual void setUpgrade(bool upgrade);
    virtual bool getIsGang();
    virtual void setIsGang(bool isGang);
    virtual std::string getUpgradeinfo();
    virtual void setUpgradeinfo(std::string text);
    virtual bool getisGoodsDrop();
    virtual void setisGoodsDrop(bool dropped);
    virtual std::string getGoodsDropinfo();
    virtual void setGoodsDropinfo(std::string text);
    virtual HelpEnum getWitchHelp();
    virtual void setWitchHelp(HelpEnum topic);
    virtual bool getLogoUpdate();
    virtual void setLogoUpdate(bool update);

    // ---- Fight -------------------------------------------------------------------------------
    // Decodes a fight script from the buffer's read position (defined with the fight decoder).
    void setFightInfo(ReadBuffer* buffer);
    // Decodes the built-in guide fight (defined with the fight decoder).
    void getGuideFightData();
    // The result text of the last fight (defined with the settlement).
    std::string getUpgradeStr();
    // A copy of the last fight's header.
    FightingInfo getFightingInfo() const { return m_fightingInfo; }
    // A copy of the last fight's messages.
    std::vector<VideoInfo> getVideoInfo() const { return m_videoInfo; }

    // ---- Location round trip with the host ---------------------------------------------------
    // Remembers the screen waiting for the location and what to call on it (held weakly).
    void setLocationCallback(stage::Ref* target, stage::CallHandler callback);
    // Forgets the pending pair if it names this screen (its destructor calls this).
    void clearLocationCallback(stage::Ref* target);
    // Calls the pending pair when it is set and its screen still lives; false when nothing was called.
    bool callLocationCallback();
    // True when a pair is set and its screen still lives.
    bool hasLocationCallback() const { return m_locationCallback.valid(); }

    // ---- Per-account caches ------------------------------------------------------------------
    // The game-server session began for this account and server: when the pair differs from the
    // one the caches belong to, the caches are emptied and the nearby list is due again.
    void onGameSessionStarted(const std::string& qelId, int serverId);
    // Empties the friend, ranking and nearby caches.
    void clearAccountCaches();

    // Members that screens read and write directly.
    std::vector<NearUserInfo> m_nearUsers;     // last list of nearby players
    double m_nearFetchTime = 0;                // when that list was fetched, seconds
    std::string m_locationFirst;               // first location text from the host
    std::string m_locationSecond;              // second location text from the host
    bool isNewbie = false;                     // the player is in the newbie guide
    std::vector<FriendsInf> m_friends;         // last friend list
    std::vector<RankInf> m_rankCaches[3];      // rows of rankings 1, 2 and 3 (index kind - 1)
    std::vector<VideoInfo> m_videoInfo;        // messages of the last decoded fight
    FightingInfo m_fightingInfo;               // header of the last decoded fight
    std::unique_ptr<ReadBuffer> m_guideBuffer; // the guide fight's bytes while they are decoded

private:
    FightSource m_source = kFightSourceChallenge;
    bool m_upgrade = false;
    bool m_isGang = false;
    std::string m_upgradeinfo;
    bool m_isGoodsDrop = false;
    std::string m_goodsDropinfo;
    HelpEnum m_witchHelp = kHelpMain;
    bool m_logoUpdate = false;
    stage::TargetHandler<stage::CallHandler> m_locationCallback;
    std::string m_cacheQelId; // the account and server the caches belong to
    int m_cacheServerId = 0;
    bool m_cacheOwnerKnown = false;
};
