// SPDX-License-Identifier: MIT
// The network library's own code, compiled once here instead of in every
// unit that uses it (the phones' build is mostly this library's headers).
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
