#pragma once

// How fast the stand-ins answer: like the real services (network latency, a model writing a few
// dozen tokens a second) for trying the app, or at once for tests.
enum class StandinPace { Realistic, Immediate };
