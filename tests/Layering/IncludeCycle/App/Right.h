#pragma once
// Fixture of the layering check: on the cycle with Left.
