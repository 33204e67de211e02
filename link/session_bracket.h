#pragma once
// A write in the device's session bracket (CMD_BEGIN, the data, CMD_END),
// and the rule of a device that stops answering partway.

#include <cstdint>
#include <functional>

class CDeviceProtocol;

// Whether a result says that the device did not answer: nothing came back
// (a read that timed out or was given up, a channel that sent nothing) or the
// request could not be written. A refusal (a reply with an error status) is
// an answer.
bool Unanswered(int32_t result);

// Keeps the first result that is not 1.
struct FirstFailure {
    int32_t result = 1;
    int32_t Note(int32_t r) {
        if (result == 1 && r != 1) result = r;
        return r;
    }
};

// CMD_BEGIN, `data`, CMD_END on `channel`: 1 when all returned 1, else the
// first failure. The session ends at the first transaction its device leaves
// unanswered: a device that stopped answering is not waited for again, and a
// bracket whose opening went unanswered is not closed. A refused step is
// answered: the bracket is closed after it (a refused opening takes no data).
int32_t SendBracketed(CDeviceProtocol& channel, const std::function<int32_t()>& data);
