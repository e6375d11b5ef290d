#include "shell/easing.h"

#include <cmath>

namespace {

// The curves' constants, exactly as the movements were tuned with them.
constexpr double kTolerance = 0.0000001;
constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;
constexpr double kBack = 1.70158;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticPhase = 0.075;

}  // namespace

double EaseBounceOut(double start, double end, double u) {
  double c = end - start;
  if (u - 0.36363636363636365 < -kTolerance) return start + c * 7.5625 * u * u;
  if (u - 0.7272727272727273 < -kTolerance) {
    double v = u - 0.5454545454545454;
    return start + c * (7.5625 * v * v + 0.75);
  }
  if (u - 0.9090909090909091 < -kTolerance) {
    double v = u - 0.8181818181818182;
    return start + c * (7.5625 * v * v + 0.9375);
  }
  double v = u - 0.9545454545454546;
  return start + c * (7.5625 * v * v + 0.984375);
}

double EaseBounceIn(double start, double end, double u) {
  return (end - start) - EaseBounceOut(0, end - start, 1 - u) + start;
}

double Ease(double t, int start, int end, int type) {
  if (t < -kTolerance) {
    t = 0;
  } else if (t - 1 > kTolerance) {
    t = 1;
  }
  const double s = start;
  const double e = end;
  const double c = e - s;
  const double h = 2 * t;
  const bool firstHalf = h - 1 < -kTolerance;
  const bool atStart = std::abs(t) <= kTolerance;
  const bool atEnd = std::abs(t - 1) <= kTolerance;

  switch (type) {
    case 1:
      return s + c * t * t;
    case 2:
      return s - c * t * (t - 2);
    case 3:
      return firstHalf ? s + c / 2 * h * h : s - c / 2 * ((h - 1) * (h - 3) - 1);
    case 4:
      return s + c * t * t * t;
    case 5:
      return s + c * (std::pow(t - 1, 3) + 1);
    case 6:
      return firstHalf ? s + c / 2 * h * h * h : s + c / 2 * (std::pow(h - 2, 3) + 2);
    case 7:
      return s + c * std::pow(t, 4);
    case 8:
      return s - c * (std::pow(t - 1, 4) - 1);
    case 9:
      return firstHalf ? s + c / 2 * std::pow(h, 4) : s - c / 2 * (std::pow(h - 2, 4) - 2);
    case 10:
      return s + c * std::pow(t, 5);
    case 11:
      return s + c * (std::pow(t - 1, 5) + 1);
    case 12:
      return firstHalf ? s + c / 2 * std::pow(h, 5) : s + c / 2 * (std::pow(h - 2, 5) + 2);
    case 13:
      return s + c - c * std::cos(t * kPi / 2);
    case 14:
      return s + c * std::sin(t * kPi / 2);
    case 15:
      return s - c / 2 * (std::cos(kPi * t) - 1);
    case 16:
      return s + c * std::pow(2, 10 * (t - 1));
    case 17:
      return s + c * (1 - std::pow(2, -10 * t));
    case 18:
      return firstHalf ? s + c / 2 * std::pow(2, 10 * (h - 1))
                       : s + c / 2 * (2 - std::pow(2, -10 * (h - 1)));
    case 19:
      return s - c * (std::sqrt(1 - t * t) - 1);
    case 20:
      return s + c * std::sqrt(1 - (t - 1) * (t - 1));
    case 21:
      return firstHalf ? s - c / 2 * (std::sqrt(1 - h * h) - 1)
                       : s + c / 2 * (std::sqrt(1 - (h - 2) * (h - 2)) + 1);
    case 22:
      return EaseBounceIn(s, e, t);
    case 23:
      return EaseBounceOut(s, e, t);
    case 24:
      return t - 0.5 < -kTolerance ? s + 0.5 * EaseBounceIn(0, c, 2 * t)
                                   : s + 0.5 * c + 0.5 * EaseBounceOut(0, c, 2 * t - 1);
    case 25:
      return s + c * t * t * ((kBack + 1) * t - kBack);
    case 26:
      return s + c * ((t - 1) * (t - 1) * ((kBack + 1) * (t - 1) + kBack) + 1);
    case 27: {
      const double k = kBack * 1.525;
      return firstHalf ? s + c / 2 * h * h * ((k + 1) * h - k)
                       : s + c / 2 * ((h - 2) * (h - 2) * ((k + 1) * (h - 2) + k) + 2);
    }
    case 28:
      if (atStart) return s;
      if (atEnd) return e;
      return s - c * std::pow(2, 10 * (t - 1)) *
                     std::sin(((t - 1) - kElasticPhase) * kTwoPi / kElasticPeriod);
    case 29:
      if (atStart) return s;
      if (atEnd) return e;
      return e + c * std::pow(2, -10 * t) * std::sin((t - kElasticPhase) * kTwoPi / kElasticPeriod);
    case 30:
      if (atStart) return s;
      if (std::abs(h - 2) <= kTolerance) return e;
      if (firstHalf) {
        return s - 0.5 * c * std::pow(2, 10 * (h - 1)) *
                       std::sin(((h - 1) - kElasticPhase) * kTwoPi / kElasticPeriod);
      }
      return e + 0.5 * c * std::pow(2, -10 * (h - 1)) *
                     std::sin(((h - 1) - kElasticPhase) * kTwoPi / kElasticPeriod);
    case 31:
      if (c + 180 < -kTolerance) return s + (c + 360) * t;
      if (c - 180 > kTolerance) return s + (c - 360) * t;
      return s + c * t;
    case 32:
      return s + c * (std::sin(kPi * t * (2.5 * t * t * t + 0.2)) * std::pow(1 - t, 2.2) + t) *
                     (1.2 * (1 - t) + 1);
    case 33:
      if (atStart || atEnd) return 0;
      return e * std::pow(2, -10 * t) * std::sin(t * kTwoPi / kElasticPeriod);
    default:
      return 0;
  }
}
