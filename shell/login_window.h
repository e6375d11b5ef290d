// The login window, shown when no account is recorded.
#pragma once

void RegisterLoginWindowHandlers();

// Which look-up the login window waits for: a look-up whose number changes
// before its answer is in (the user went back) lets that answer go.
int CurrentLookup();
