/*
 * Status codes as signed 32-bit integers: zero and the positive values are successes, and every
 * failure code has the top bit set, so it is negative.
 */
#pragma once

#include <cstdint>

namespace vorn2 {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
// S_FALSE is positive, so SUCCEEDED is true for it as well.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000A);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

} // namespace vorn2
