#pragma once

#include "platform/text/gbk_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace panel {

// The login result as it crosses from the login panel through the lobby to every room.
// A plain record copied by value between modules, so its layout is fixed: 32-bit
// integers, NUL-terminated GBK texts in fixed fields, no padding.
struct LoginResultRecord {
    int32_t VersionNumber;
    int32_t N1;  // numeric account id
    char T1[32]; // account name
    char T2[32];
    char T3[32];
    char T4[32]; // nickname
    char password[32];
    int32_t N2; // sex mark, widened from its byte
    int32_t N3; // face: bits 8..15 the set, bits 0..7 the face
    int32_t N4;
    int32_t N5;
    int32_t N6;
    int32_t N7;
    int32_t N8;
    int32_t N9;
    int32_t N10;
    int32_t N11;
    int32_t N12;
    int32_t N13;
    int32_t N14; // member level; above 0 is a member

    // The fields used outside the login panel, by name. The numbered fields are read only
    // here, by the login decoder that fills them and by the tools that print them.
    int32_t UserNumber() const { return N1; }
    platform::GbkText Account() const { return platform::GbkText::FromField(T1); }
    platform::GbkText Nickname() const { return platform::GbkText::FromField(T4); }
    platform::GbkText Password() const { return platform::GbkText::FromField(password); }
    // '0' female, '1' male in the low byte; anything else: not given.
    int32_t SexMark() const { return N2; }
    // Bits 8..15 the face set, bits 0..7 the face; 0: none.
    int32_t FaceNumber() const { return N3; }
    int32_t MemberLevel() const { return N14; }
    bool IsMember() const { return N14 > 0; }
    // N5..N8, which the room forwards in its login message.
    std::array<int32_t, 4> RoomLoginValues() const { return {N5, N6, N7, N8}; }
};

namespace login_fields {
template <std::size_t Width> void Put(char (&field)[Width], const platform::GbkText& text) {
    std::memset(field, 0, Width);
    std::memcpy(field, text.Bytes().data(), std::min(text.Size(), Width - 1));
}
} // namespace login_fields

// A record as benchmarks and tests make one without a login: the user number, the account
// and the password (cut to their fields), everything else 0.
inline LoginResultRecord LoginRecordFor(int32_t userNumber, const platform::GbkText& account,
                                        const platform::GbkText& password) {
    LoginResultRecord record{};
    record.N1 = userNumber;
    login_fields::Put(record.T1, account);
    login_fields::Put(record.password, password);
    return record;
}

static_assert(sizeof(LoginResultRecord) == 220);
static_assert(alignof(LoginResultRecord) == 4);
static_assert(offsetof(LoginResultRecord, VersionNumber) == 0);
static_assert(offsetof(LoginResultRecord, N1) == 4);
static_assert(offsetof(LoginResultRecord, T1) == 8);
static_assert(offsetof(LoginResultRecord, T2) == 40);
static_assert(offsetof(LoginResultRecord, T3) == 72);
static_assert(offsetof(LoginResultRecord, T4) == 104);
static_assert(offsetof(LoginResultRecord, password) == 136);
static_assert(offsetof(LoginResultRecord, N2) == 168);
static_assert(offsetof(LoginResultRecord, N3) == 172);
static_assert(offsetof(LoginResultRecord, N14) == 216);

} // namespace panel
