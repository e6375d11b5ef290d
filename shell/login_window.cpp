#include "login_window.h"

void RegisterLoginWindowHandlers() {}
