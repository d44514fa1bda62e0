// How a request ended, as its screen's callback receives it.
#pragma once

enum responseCode {
    kResponseCodeOk = 0,     // an answer arrived (its command may still be 0, an error answer)
    kResponseCodeEmpty = 1,  // the exchange produced no response at all
    kResponseCodeFailed = 2, // the exchange failed, or the request could not be sent
};
