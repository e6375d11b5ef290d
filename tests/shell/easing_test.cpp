#include "shell/easing.h"

#include <gtest/gtest.h>

namespace {

TEST(Easing, EveryCurveAtAPointOfEachHalf) {
  // From 100 to -300, reckoned independently from the curve formulas; the
  // truncated constants of pi show in the elastic curves' last digits.
  struct Case {
    int type;
    double at02;
    double at07;
  };
  const Case cases[] = {
      {1, 84, -96},
      {2, -44, -264},
      {3, 68, -228},
      {4, 96.8, -37.2},
      {5, -95.2, -289.2},
      {6, 87.2, -256.8},
      {7, 99.36, 3.96000000000002},
      {8, -136.16, -296.76},
      {9, 94.88, -274.08},
      {10, 99.872, 32.772},
      {11, -168.928, -299.028},
      {12, 97.952, -284.448},
      {13, 80.4226065191713, -118.40380009298},
      {14, -23.606797746563, -256.40260966964},
      {15, 61.8033988771006, -217.557050448324},
      {16, 98.4375, 50},
      {17, -200, -296.875},
      {18, 96.875, -287.5},
      {19, 91.9183588453085, -14.342862858286},
      {20, -140, -281.575680566778},
      {21, 83.3030277982336, -260},
      {22, 76, -27.7499999999999},
      {23, -21, -272.25},
      {24, 54.5, -282},
      {25, 118.580224, 62.8529040000001},
      {26, -182.320896, -332.079816},
      {27, 137.0222624, -331.5333936},
      {28, 100.781250000709, 50},
      {29, -350.00000000648, -301.562499998987},
      {30, 96.875, -306.249999997894},
      {31, 92, 72},
      {32, -122.919970386187, -308.831990497194},
      {33, 64.9519052793433, -2.02974704061084},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Ease(0.2, 100, -300, c.type), c.at02, 1e-10) << "type " << c.type;
    EXPECT_NEAR(Ease(0.7, 100, -300, c.type), c.at07, 1e-10) << "type " << c.type;
  }
}

TEST(Easing, EndsAndProgressOutsideZeroToOne) {
  // Most curves run from 100 to -300; these do not quite, or not at all.
  struct Ends {
    int type;
    double start, end;
  };
  const Ends exceptions[] = {
      {16, 100 - 400.0 / 1024, -300},
      {17, 100, -300 + 400.0 / 1024},
      {18, 100 - 200.0 / 1024, -300 + 200.0 / 1024},
      {31, 100, 60},  // the shorter turn: -40 degrees
      {33, 0, 0},
  };
  for (int type = 1; type <= 33; ++type) {
    Ends expected{type, 100, -300};
    for (const Ends& e : exceptions) {
      if (e.type == type) expected = e;
    }
    double atStart = Ease(0, 100, -300, type);
    double atEnd = Ease(1, 100, -300, type);
    // The truncated pi leaves the sine curves a hair off.
    EXPECT_NEAR(atStart, expected.start, 1e-7) << "type " << type;
    EXPECT_NEAR(atEnd, expected.end, 1e-7) << "type " << type;
    // t below 0 or above 1 counts as 0 or 1.
    EXPECT_EQ(Ease(-0.5, 100, -300, type), atStart) << "type " << type;
    EXPECT_EQ(Ease(1.5, 100, -300, type), atEnd) << "type " << type;
  }
}

TEST(Easing, OtherTypesGiveZero) {
  for (int type : {0, 34, -1}) {
    for (double t : {0.0, 0.3, 0.5, 1.0}) EXPECT_EQ(Ease(t, 100, -300, type), 0) << type << " at " << t;
  }
}

TEST(Easing, ToleranceOfEveryComparison) {
  struct Case {
    const char* name;
    double t;
    int start, end, type;
    double expected;
  };
  const Case cases[] = {
      // Clamping only beyond 0.0000001.
      {"t a hair below 0 is used", -5e-8, 0, 100, 31, -5e-6},
      {"t clearly below 0 is 0", -2e-7, 0, 100, 31, 0},
      {"t a hair above 1 is used", 1 + 5e-8, 0, 100, 31, 100 * (1 + 5e-8)},
      {"t clearly above 1 is 1", 1 + 2e-7, 0, 100, 31, 100},
      // In-out curves: the second half begins a hair before the middle.
      {"quadratic in-out at the middle is the midpoint", 0.5, 100, -300, 3, -100},
      {"quadratic in-out a hair before the middle", 0.5 - 2e-8, 0, 1000, 3,
       -500 * ((1 - 4e-8 - 1) * (1 - 4e-8 - 3) - 1)},
      // The elastic curves' end tests.
      {"elastic in near 0 is the start", 5e-8, 7, 1000, 28, 7},
      {"elastic in near 1 is the end", 1 - 5e-8, 7, 1000, 28, 1000},
      {"elastic out near 0 is the start", 5e-8, 7, 1000, 29, 7},
      {"elastic out near 1 is the end", 1 - 5e-8, 7, 1000, 29, 1000},
      {"elastic in-out near 0 is the start", 5e-8, 7, 1000, 30, 7},
      {"elastic in-out near 1 is the end", 1 - 2e-8, 7, 1000, 30, 1000},
      {"oscillation near 1 is 0", 1 - 5e-8, 0, 100, 33, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Ease(c.t, c.start, c.end, c.type), c.expected) << c.name;
  // Just outside the end tests the curve itself is used.
  EXPECT_NE(Ease(2e-7, 7, 1000, 28), 7);
  EXPECT_NE(Ease(1 - 2e-7, 0, 100, 33), 0);
}

TEST(Easing, ExponentialInStartsAt1024thOfTheWay) {
  EXPECT_EQ(Ease(0, 0, 1024, 16), 1);
  EXPECT_EQ(Ease(0, 100, -300, 16), 100 - 400.0 / 1024);
}

TEST(Easing, OscillationAroundZeroUsesTheEndAsAmplitude) {
  EXPECT_EQ(Ease(0, 0, 100, 33), 0);
  EXPECT_EQ(Ease(1, 0, 100, 33), 0);
  EXPECT_NEAR(Ease(0.1, 0, 100, 33), 43.30127019071847, 1e-9);
  EXPECT_EQ(Ease(0.1, 50, 100, 33), Ease(0.1, 0, 100, 33)) << "the start is ignored";
  // 2 pi is 6.283185307: one period after 0 the sine is not quite 0.
  EXPECT_NEAR(Ease(0.3, 0, 100, 33), -2.2448296084880794e-09, 1e-15);
}

TEST(Easing, ShortestTurnInDegrees) {
  struct Case {
    int start, end;
    double at0, atHalf, at1;
  };
  const Case cases[] = {
      {350, 10, 350, 360, 370},
      {10, 350, 10, 0, -10},
      {0, 180, 0, 90, 180},     // half a turn: straight on
      {0, -180, 0, -90, -180},  // either way
      {0, 181, 0, -89.5, -179},
      {0, -181, 0, 89.5, 179},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ease(0, c.start, c.end, 31), c.at0) << c.start << " to " << c.end;
    EXPECT_EQ(Ease(0.5, c.start, c.end, 31), c.atHalf) << c.start << " to " << c.end;
    EXPECT_EQ(Ease(1, c.start, c.end, 31), c.at1) << c.start << " to " << c.end;
  }
}

TEST(Easing, BounceOutAndIn) {
  struct Case {
    double u, out;
  };
  const Case cases[] = {
      {0, 10}, {0.2, 13.025}, {0.5, 17.65625}, {0.8, 19.4}, {0.95, 19.8453125}, {1, 20},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EaseBounceOut(10, 20, c.u), c.out, 1e-12) << c.u;
    EXPECT_NEAR(EaseBounceIn(10, 20, 1 - c.u), 30 - c.out, 1e-12) << c.u;
  }
  // A hair before the first bounce the next arc is already used.
  EXPECT_NEAR(EaseBounceOut(0, 1, 0.36363636363636365 - 5e-8), 1.0000001375000187, 1e-15);
  EXPECT_NEAR(EaseBounceOut(0, 1, 0.36363636363636365 - 2e-7),
              7.5625 * (0.36363636363636365 - 2e-7) * (0.36363636363636365 - 2e-7), 1e-15);
}

}  // namespace
