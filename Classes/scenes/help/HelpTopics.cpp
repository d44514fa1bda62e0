// The help values' runs of texts.
#include "scenes/help/HelpTopics.h"

// Each title id is 55 plus one of HelpLayer's heading offsets: the role's run starts at 62 = 55 +
// 7 and covers texts 62 to 68. Inserting or removing a text therefore shifts both tables.
std::optional<HelpTopicTexts> HelpTopicFor(HelpEnum topic) {
    switch (topic) {
    case kHelpMain: return HelpTopicTexts{55, 6};
    case kHelpFaction: return HelpTopicTexts{88, 7};
    case kHelpUnused: return HelpTopicTexts{74, 7};
    case kHelpFriends: return HelpTopicTexts{69, 5};
    case kHelpSkillWeapon: return HelpTopicTexts{81, 7};
    case kHelpArmory: return HelpTopicTexts{95, 7};
    case kHelpTower: return HelpTopicTexts{102, 7};
    case kHelpRole: return HelpTopicTexts{62, 7};
    case kHelpHillKing: return HelpTopicTexts{109, 8};
    case kHelpPersonalShop: return HelpTopicTexts{117, 5};
    case kHelpChat: break;
    }
    return std::nullopt;
}
