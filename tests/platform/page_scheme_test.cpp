#include "platform/toolkit/page_scheme.h"

#include <gtest/gtest.h>

namespace {

TEST(PageScheme, FileAddressesMapOntoTheScheme) {
  struct Case {
    const char* address;
    const char* url;
  } cases[] = {
      {"file:///tmp/bubble_massage/msg", "lvpage://local/tmp/bubble_massage/msg"},
      {"file:////tmp/bubble_massage/msg", "lvpage://local/tmp/bubble_massage/msg"},  // folder with its own slash
      {"FILE:///a b/中/msg", "lvpage://local/a%20b/%E4%B8%AD/msg"},
      {"http://127.0.0.1/x", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tk::PageUrlForFile(QString::fromUtf8(c.address)).toString(QUrl::FullyEncoded).toStdString(), c.url)
        << c.address;
}

TEST(PageScheme, ContentTypesAsAWebKitViewSniffsThem) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* type;
  } cases[] = {
      {"msg", "<!DOCTYPE html>\n<html><head>", "text/html"},
      {"msg", "  \n<HTML>", "text/html"},
      {"conf", "body{background:#transparent;}", "text/css"},
      {"background", QByteArray("\x89PNG\r\n\x1a\n....", 12), "image/png"},
      {"background", QByteArray("\xff\xd8\xff\xe0", 4), "image/jpeg"},
      {"x", "GIF89a..", "image/gif"},
      {"x", "BM....", "image/bmp"},
      {"x", QByteArray("RIFF\0\0\0\0WAVEfmt ", 16), "audio/wav"},
      {"page.html", "plain words", "text/html"},
      {"style.css", "<div>", "text/css"},  // a known name wins over markup
      {"notes.txt", "plain words", "text/plain"},
      {"a.js", "var a;", "text/javascript"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tk::SniffContentType(QString::fromUtf8(c.name), c.bytes).toStdString(), c.type) << c.name;
}

// Whatever a page names, it loads only the scheme's files and data:
// addresses; a local file inside a served folder comes through the scheme.
TEST(PageScheme, PagesLoadOnlyLocalAddresses) {
  tk::PageSchemeHandler scheme(nullptr);
  scheme.AllowFolder("/tmp/bubble_massage/");
  const tk::LocalRequestsOnly requests(&scheme, nullptr);
  struct Case {
    const char* url;
    const char* route;
  } cases[] = {
      {"lvpage://local/tmp/bubble_massage/pic_tl.png", "lvpage://local/tmp/bubble_massage/pic_tl.png"},
      {"data:image/gif;base64,R0lGODlhAQABAAAAACw=", "data:image/gif;base64,R0lGODlhAQABAAAAACw="},
      {"file:///tmp/bubble_massage/p%201.png", "lvpage://local/tmp/bubble_massage/p%201.png"},
      {"file:///tmp/bubble_massage/../secret.png", ""},
      {"file:///tmp/bubble_massage_other/a.png", ""},
      {"file:///etc/passwd", ""},
      {"http://127.0.0.1:8080/x.png", ""},
      {"https://example.com/x.png", ""},
      {"HTTP://EXAMPLE.COM/", ""},
      {"ftp://example.com/a", ""},
      {"ws://127.0.0.1/", ""},
      {"blob:lvpage://local/0b1c", ""},
      {"qrc:/qtwebchannel/qwebchannel.js", ""},
      {"//example.com/x", ""},  // no scheme of its own
      {"lvpages://local/x", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(requests.Route(QUrl(c.url)).toString(QUrl::FullyEncoded).toStdString(), c.route) << c.url;
}

}  // namespace
