// Field order of the entry flow's answers.
#include "scenes/entry/EntryAnswers.h"

#include "hexrig/protocol/ReadBuffer.h"

UpdateCheckAnswer ReadUpdateCheckAnswer(ReadBuffer& buffer) {
    UpdateCheckAnswer answer;
    answer.newestVersion = buffer.GetInt();
    answer.firstText = buffer.GetString();
    answer.secondText = buffer.GetString();
    return answer;
}

QuickRegistrationAnswer ReadQuickRegistrationAnswer(ReadBuffer& buffer) {
    QuickRegistrationAnswer answer;
    answer.qelId = buffer.GetString();
    answer.userName = buffer.GetString();
    answer.password = buffer.GetString();
    answer.token = buffer.GetString();
    // The list is read from wherever the four strings left the buffer, so a string read out of
    // turn would shift it too.
    answer.servers = ReadServerList(buffer);
    return answer;
}

LoginAnswer ReadLoginAnswer(ReadBuffer& buffer) {
    LoginAnswer answer;
    answer.qelId = buffer.GetString();
    answer.token = buffer.GetString();
    // Sits between the token and the list; leaving it out would make ReadServerList start too
    // early.
    answer.modifyNum = buffer.GetChar();
    answer.servers = ReadServerList(buffer);
    return answer;
}

VerifyAnswer ReadVerifyAnswer(ReadBuffer& buffer) {
    VerifyAnswer answer;
    // Two chars, then an int: reading either flag with GetInt would swallow bytes that belong to
    // supportPort.
    answer.hasCharacter = buffer.GetChar();
    answer.vipLevel = buffer.GetChar();
    answer.supportPort = buffer.GetInt();
    return answer;
}

int ReadCreateCharacterAnswer(ReadBuffer& buffer) { return buffer.GetInt(); }

std::string ReadProposedName(ReadBuffer& buffer) { return buffer.GetString(); }
