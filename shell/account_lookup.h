// The QQ and Baidu look-ups of the login window: the account's nickname and
// portrait from outside services, shown in the login window, recorded in the
// configuration and kept as "portrait.png" next to the program.
#pragma once
#include "platform/runtime/types.h"

// The services' addresses (scheme, host and port, no trailing "/") are read
// from [lookup] QQPortrait, QQAvatar, BaiduPanel and BaiduPortrait in the
// configuration, each with a built-in default.
// Looks up the QQ number typed in the login window.
void LookupQqAccount();
// Looks up the Baidu user name typed in the login window.
void LookupBaiduAccount();

// Whether the bytes are a portrait that is shown and kept: a picture we show
// of at most 2048 x 2048 pixels (all frames together). That is far more than
// the services' 140-pixel pictures and the boxes that show them, and little
// enough for the transcript page, which shows it in every bubble of the user.
bool IsPortrait(const rt::Bytes& picture);
