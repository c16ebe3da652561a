#include "core/Addresses.h"
#include "core/LaunchRules.h"
#include "core/Sites.h"

#include <gtest/gtest.h>

namespace {

TEST(Addresses, ReturnAddressesAreEncodedAsEachPortalExpects)
{
    const Addresses a(Endpoints{"login.nm.test:8081", "dho.nm.test:9002", "www.nm.test", "login.dm.test",
                                "logins.dm.test:8443", "www.dm.test", "user.dm.test", "dho.dm.test:9008",
                                "zaviv.test", "guide.test"});
    EXPECT_EQ(a.NetmarbleLoginPage,
              "http://login.nm.test:8081/login/login.asp?l_url=http%3A%2F%2Fdho%2Enm%2Etest%3A9002%2Fmain%2Easp");
    EXPECT_EQ(a.DaumLoginPage, "http://www.dm.test/Mail-bin/login.html?url="
                               "http%3a%2f%2fdho%2edm%2etest%3a9008%2fintro%2easp&category=identity");
    EXPECT_EQ(a.DaumLogoutAddress,
              "http://login.dm.test/Mail-bin/logout.cgi?url=http://www.dm.test/?nil_profile=logout")
        << "left unencoded";
}

// A page of a portal's own site may be shown to the user; any other site's
// never, however its host is spelt to look alike.
TEST(Sites, OnlyTheSameRegistrableDomainOrTheVerySameHostIsOneSite)
{
    const struct {
        const char* first;
        const char* second;
        bool same;
    } rows[] = {
        {"http://login.netmarble.net/a", "https://dho.netmarble.net:8443/b", true},
        {"http://LOGIN.Daum.NET/", "http://www.daum.net/", true},
        {"http://a.example.co.kr/", "http://b.example.co.kr/", true},
        {"http://one.co.kr/", "http://two.co.kr/", false},
        {"http://netmarble.net.evil.example/", "http://netmarble.net/", false},
        {"http://evil-netmarble.net/", "http://netmarble.net/", false},
        {"http://127.0.0.1:47301/", "http://127.0.0.1:47309/", true},
        {"http://127.0.0.2/", "http://127.0.0.1/", false},
        {"http://localhost:47309/", "http://127.0.0.1:47309/", false},
        {"http://[::1]:80/", "http://[::1]:81/", true},
        {"http://co.kr/", "http://co.kr/", true},
        {"http://co.kr/", "http://a.co.kr/", false},
        {"http://\xEC\x84\xA0\xEC\x9E\xA5.kr/", "http://xn--6i4b82j.kr/", true},
        {"file:///etc/passwd", "file:///etc/passwd", false},
        {"javascript:alert(1)", "http://netmarble.net/", false},
        {"http:///path", "http:///path", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " ~ " + row.second);
        EXPECT_EQ(sameSite(QUrl(QString::fromUtf8(row.first)), QUrl(QString::fromUtf8(row.second))), row.same);
    }
}

// However narrow the line, the site of the address stays whole and readable.
TEST(Sites, AnAddressCutShortKeepsItsSite)
{
    const struct {
        const char* address;
        int width;  // in characters
        const char* shown;
    } rows[] = {
        {"https://login.netmarble.net/login/login.asp?x=1", 80, "https://login.netmarble.net/login/login.asp?x=1"},
        {"https://login.netmarble.net/login/login.asp?x=1", 36, "https://login.netmarble.net/login/l…"},
        {"https://netmarble.net.login.evil.example:8443/login", 32, "https://…net.login.evil.example…"},
        {"http://user:secret@login.netmarble.net/", 80, "http://login.netmarble.net/"},
        {"http://login.netmarble.net@evil.example/", 20, "http://evil.example/"},
        {"https://\xEC\x84\xA0\xEC\x9E\xA5.a.kr/long/path", 14, "https://…a.kr…"},
        {"http://127.0.0.1:47301/login/login.asp", 16, "http://…127.0.0.1…"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const QString shown = elideAddress(QUrl(QString::fromUtf8(row.address)),
                                           [&row](const QString& line) { return line.size() <= row.width; });
        EXPECT_EQ(shown, QString::fromUtf8(row.shown));
    }
}

// The launcher's schemes go, schemes that lead into the machine never (a
// one-letter one is a drive letter), and the user decides about any other.
TEST(LaunchRules, OnlyTheLaunchersSchemesGoAtOnceAndWaysIntoTheMachineNever)
{
    using launch::Verdict;
    const struct {
        const char* scheme;
        Verdict verdict;
    } rows[] = {
        {"dholaunch", Verdict::HandOff}, {"DHOLaunch", Verdict::HandOff}, {"steam", Verdict::Ask},
        {"x", Verdict::Refuse},          {"C", Verdict::Refuse},          {"", Verdict::Refuse},
        {"file", Verdict::Refuse},       {"search-ms", Verdict::Refuse},  {"SSH", Verdict::Refuse},
        {"ms-word", Verdict::Refuse},    {"ms-msdt", Verdict::Refuse},    {"vnd.ms.radio", Verdict::Refuse},
    };
    for (const auto& row : rows)
        EXPECT_EQ(launch::verdictFor(row.scheme, {"dholaunch"}), row.verdict) << row.scheme;
}

}  // namespace
