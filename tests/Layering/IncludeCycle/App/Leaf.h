#pragma once
// Fixture of the layering check: included from the cycle, not on it.
