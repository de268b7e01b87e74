#pragma once

class Database;

// The demo world that a fresh database starts with (see docs/demo.md).
namespace Demo {
// Id of the simulated USB key that the account 13800138000 is bound to.
inline constexpr char KeyId[] = "TOVALU-DEMO-KEY-0000000000000001";
inline constexpr char Password[] = "123456";
inline constexpr char PayPassword[] = "123456";
inline constexpr char Coupon[] = "TOVALU2024SPRING";
inline constexpr char UsedCoupon[] = "TOVALU2023WINTER";
inline constexpr int StableVersion = 167;
inline constexpr int TestVersion = 168;
} // namespace Demo

void seedDemoWorld(Database &db);
