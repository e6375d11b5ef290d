#pragma once

// Points inside the login window: the body at (6, 7), its page control at
// (0, 201), the sliding panel at (0, 23) in the page.
namespace login_points {

constexpr int kPageLeft = 6, kPageTop = 7 + 201;
constexpr int kLocalX = kPageLeft + 66 + 150, kLocalY = kPageTop + 40 + 24;
constexpr int kQqX = kPageLeft + 66 + 150, kQqY = kPageTop + 112 + 24;
constexpr int kBaiduX = kPageLeft + 66 + 150, kBaiduY = kPageTop + 184 + 24;
constexpr int kInputX = kPageLeft + 54 + 130, kInputY = kPageTop + 23 + 43 + 12;
constexpr int kNextX = kPageLeft + 84 + 100, kNextY = kPageTop + 130 + 21;
// The left end of the return button, beside its caption.
constexpr int kReturnX = kPageLeft + 84 + 12, kReturnY = kPageTop + 187 + 21;

}  // namespace login_points
