// Initial session values: nothing chosen yet, server 1.
#include "data/UserInfo.h"

std::string UserInfo::qelId;
std::string UserInfo::token;
std::string UserInfo::loginurl;
int UserInfo::serverId = 1;
std::string UserInfo::serverIP;
std::string UserInfo::serverPost;
std::string UserInfo::chatServerPost;
int UserInfo::VIPLevel = 0;
int UserInfo::ModifyNum = 0;
