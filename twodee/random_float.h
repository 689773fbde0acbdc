#pragma once
// Uniform random values for effects and layouts, drawn from the program-wide
// generator (qon::Random), so a seeded test sees the same values every run.
// Both ends are included: 10001 evenly spaced values from min to max.

// (value % 10001) / 10000 x (max - min) + min.
float RandomFloat(float min, float max);
// (value % 10001) / 10000.
float Random01();
