// The QQ and Baidu look-ups of the login window: the account's nickname and
// portrait from outside services, shown in the login window, recorded in the
// configuration and kept as "portrait.png" next to the program.
#pragma once

// The services' addresses (scheme, host and port, no trailing "/") are read
// from [lookup] QQPortrait, QQAvatar, BaiduPanel and BaiduPortrait in the
// configuration, each with a built-in default.
// Looks up the QQ number typed in the login window.
void LookupQqAccount();
// Looks up the Baidu user name typed in the login window.
void LookupBaiduAccount();
