// The login window, shown when no account is recorded.
#pragma once

void RegisterLoginWindowHandlers();

// Which look-up the login window waits for: a look-up whose number changes
// before its answer is in (the user went back) lets that answer go.
int CurrentLookup();

// Records the account just logged in with (SaveAccount); when it is not
// written the user is told, as the next start would ask for the login again.
void RecordAccount();
