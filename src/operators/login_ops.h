#pragma once

#include "core/services.h"
#include "platform/outcome.h"

// One showing of the log-in dialog: its failure count and flags start afresh each time.
struct LoginState {
    int failures = 0;
    bool checked = false; // an attempt passed the numeric test
    bool accepted = false;
    bool ended = false; // the third failure: the dialog closes without a log-in
};

// Checks a code and password against `userk`. An accepted log-in makes the operator current
// (code, number, log-in date). A failed attempt changes none of that; it counts one failure.
// Every checked attempt stores the typed code for next time and writes one log row. Refusals
// name the field to focus: code or password.
Outcome<Done> attemptLogin(Services& s, LoginState& state, const QString& code, const QString& password);
