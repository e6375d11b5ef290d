// The login window, shown when no account is recorded.
#pragma once

void RegisterLoginWindowHandlers();
