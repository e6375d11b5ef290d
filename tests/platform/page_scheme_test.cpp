#include "platform/toolkit/page_scheme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/imaging/image.h"
#include "platform/runtime/picture_file.h"
#include "tests/support/hostile_pictures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir.h"

namespace {

using tk::RequestUse;

// Copies a test byte vector into a `QByteArray`; the size is cast because `qsizetype` is signed
// while the vector's size is not.
QByteArray Bytes(const test::ByteVector& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A lossless WebP of one pixel, and an SVG drawing: formats the engine
// decodes and the image library does not.
const QByteArray kWebp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0", 34);
// The SVG, WAV, MP3 and page bytes are served as they are when asked for as content, and each is
// refused when asked for as a picture.
const QByteArray kSvg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect/></svg>");
const QByteArray kWav("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0data\0\0\0\0",
                      44);
const QByteArray kMp3("ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x64\0\0\0\0", 18);
// The page's link names `conf`, the same name the style sheet cases use.
const QByteArray kPage("<!DOCTYPE html>\n<html><head>\n<link href=\"conf\" type=\"text/css\" rel=\"Stylesheet\">");

// A file address maps whatever the scheme's letter case, with an extra leading slash folded away
// and spaces and non-ASCII letters percent-encoded; any other scheme gives an empty URL.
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
  // Comparing the fully encoded form checks the escapes themselves, and an empty `QUrl` prints as
  // the empty string.
  for (const auto& c : cases)
    EXPECT_EQ(tk::PageUrlForFile(QString::fromUtf8(c.address)).toString(QUrl::FullyEncoded).toStdString(), c.url)
        << c.address;
}

// A known file extension decides the type even against the bytes, and an unknown name falls back
// to the leading bytes, with leading whitespace skipped before `<HTML>`.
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

// Everything the engine may decode as a picture is a picture the image
// library reads within the bound of a shown picture, every picture of the
// file counted; the page, its style sheet and its sounds are served as
// they are.
TEST(PageScheme, OnlyCheckedPicturesAreServedAsPictures) {
  // Builds an animated grey PNG of `side` by `side` pixels with `frames` frames, so its pixel
  // count grows with both.
  const auto animation = [](std::uint32_t side, int frames) {
    return Bytes(test::AnimatedGreyPng(side, {.frames = frames}, 0x80));
  };
  // A 16 by 16 PNG followed by `kMaxPictureFileBytes` zero bytes: few pixels, but more bytes in
  // all than a picture file may have, so the byte bound is checked apart from the decoded size.
  QByteArray padded = Bytes(test::GreyPng(16, 0x80));
  padded.append(QByteArray(static_cast<qsizetype>(rt::kMaxPictureFileBytes), '\0'));
  const struct Case {
    const char* what;
    RequestUse use;
    const char* name;
    QByteArray bytes;
    // `ServedType` returns an empty string for bytes it refuses to serve.
    const char* type;  // empty: not served
  } cases[] = {
      {"the page", RequestUse::kContent, "msg", kPage, "text/html"},
      {"its style sheet", RequestUse::kContent, "conf", "body{background:#transparent;}", "text/css"},
      {"a WAV sound", RequestUse::kContent, "1.wav", kWav, "audio/wav"},
      {"an MP3 sound", RequestUse::kContent, "2.mp3", kMp3, "audio/mpeg"},
      {"a bubble picture", RequestUse::kPicture, "right.png", Bytes(test::SolidPicture(116, 102, 0xFF33AA66)),
       "image/png"},
      {"a photo of 30 million pixels", RequestUse::kPicture, "1", Bytes(test::Jpeg(6720, 4480, false)),
       "image/jpeg"},
      {"an animated GIF of 200 frames of 480 x 270", RequestUse::kPicture, "2",
       Bytes(test::AnimatedGif(480, 270, 200)), "image/gif"},
      {"a picture of as many pixels as the bound", RequestUse::kPicture, "3", Bytes(test::GreyPng(5792, 0x80)),
       "image/png"},
      {"a picture one row and column larger", RequestUse::kPicture, "4", Bytes(test::GreyPng(5793, 0x80)), ""},
      {"an animated PNG of 40 frames of 2048 x 2048", RequestUse::kPicture, "5", animation(2048, 40), ""},
      {"an animated GIF of 300 frames of 480 x 270", RequestUse::kPicture, "6",
       Bytes(test::AnimatedGif(480, 270, 300)), ""},
      {"an icon of a 6000 x 6000 picture, then a 16 x 16 one", RequestUse::kPicture, "7",
       Bytes(test::IconHolding({test::GreyPng(6000, 0x80), test::GreyPng(16, 0x80)})), ""},
      {"a JPEG that a picture unit shows scaled down", RequestUse::kPicture, "8",
       Bytes(test::GreyJpeg(9000, 0x80)), ""},
      {"a small picture in more bytes than a picture file has", RequestUse::kPicture, "9", padded, ""},
      {"a WebP picture", RequestUse::kPicture, "10", kWebp, ""},
      {"a WebP picture asked for as a sound", RequestUse::kContent, "11.wav", kWebp, ""},
      {"an SVG drawing", RequestUse::kPicture, "a.svg", kSvg, ""},
      {"an SVG drawing asked for as a style sheet", RequestUse::kContent, "a.svg", kSvg, ""},
      {"a picture asked for as a style sheet", RequestUse::kContent, "conf", animation(2048, 40), ""},
      {"the page asked for as a picture", RequestUse::kPicture, "msg", kPage, ""},
      {"a sound asked for as a picture", RequestUse::kPicture, "1.wav", kWav, ""},
  };
  // Each case depends on the name, the bytes and the use together, since the same bytes are served
  // under one use and refused under another.
  for (const Case& c : cases)
    EXPECT_EQ(tk::ServedType(QString::fromUtf8(c.name), c.bytes, c.use).toStdString(), c.type) << c.what;
  // Every picture from `OversizePictures` must also be refused when asked for as a picture.
  for (const test::NamedPicture& p : test::OversizePictures())
    EXPECT_EQ(tk::ServedType("x", Bytes(p.bytes), RequestUse::kPicture).toStdString(), "") << p.name;
}

// The engine asks for the page, its style sheets and its sounds as such;
// any other request may end in a picture decoder.
TEST(PageScheme, RequestsCountAsForPicturesUnlessForThePageItsSheetsOrSounds) {
  using Info = QWebEngineUrlRequestInfo;
  // Only these three request types count as content.
  for (auto type : {Info::ResourceTypeMainFrame, Info::ResourceTypeStylesheet, Info::ResourceTypeMedia})
    EXPECT_EQ(tk::UseOf(type), RequestUse::kContent) << type;
  // Every other type, unknown ones and XHR included, counts as a picture request, so the stricter
  // check is what applies by default.
  for (auto type : {Info::ResourceTypeImage, Info::ResourceTypeFavicon, Info::ResourceTypeSubFrame,
                    Info::ResourceTypeObject, Info::ResourceTypePluginResource, Info::ResourceTypeSubResource,
                    Info::ResourceTypePrefetch, Info::ResourceTypeXhr, Info::ResourceTypeUnknown})
    EXPECT_EQ(tk::UseOf(type), RequestUse::kPicture) << type;
}

// A file is read only when it is a regular file inside a served folder and
// no larger than the bound; opening it never waits.
TEST(PageScheme, OnlyRegularFilesWithinTheBoundAreRead) {
  test::TempDir dir;
  // No parent object is given; the handler is only asked for answers here.
  tk::PageSchemeHandler scheme(nullptr);
  scheme.AllowFolder(QString::fromStdString(dir.File("res")));
  std::filesystem::create_directories(dir.File("res/folder"));
  const test::ByteVector picture = test::GreyPng(16, 0x80);
  test::Put(dir.File("res/picture"), std::string(picture.begin(), picture.end()));
  test::Put(dir.File("outside.png"), std::string(picture.begin(), picture.end()));
  // A named pipe in the served folder; opening it for reading with nobody writing could block.
  ASSERT_EQ(mkfifo(dir.File("res/pipe").c_str(), 0600), 0);
  test::Put(dir.File("res/large"), "");
  // `resize_file` makes the file one byte past the bound without writing its contents.
  std::filesystem::resize_file(dir.File("res/large"), tk::kMaxServedFileBytes + 1);

  const auto answer = [&](const std::string& name) {
    // Asks with content use, so the type comes from sniffing rather than the picture check.
    return scheme.AnswerFor(QString::fromStdString(dir.File(name)), RequestUse::kContent);
  };
  const std::optional<tk::PageSchemeHandler::Answer> served = answer("res/picture");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->type, "image/png");
  EXPECT_EQ(served->bytes, Bytes(picture));
  // `res/../outside.png` leaves the folder through a dot-dot segment, so the folder check has to
  // hold against the resolved path, not just the leading text.
  for (const char* name : {"res/folder", "res/large", "res/missing", "outside.png", "res/../outside.png"})
    EXPECT_FALSE(answer(name)) << name;
  // Nobody writes to the pipe: a read that waited for a writer would never end.
  std::promise<bool> read;
  std::future<bool> done = read.get_future();
  // The call runs on a detached thread so that an open that blocks fails the wait below instead of
  // hanging the whole test.
  std::thread([&answer, promise = std::move(read)]() mutable { promise.set_value(answer("res/pipe").has_value()); })
      .detach();
  // Thirty seconds is only a ceiling; an open that does not wait returns at once.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "opening a pipe waited";
  EXPECT_FALSE(done.get());
}

// Whatever a page names, it loads only the scheme's files and data:
// addresses; a local file inside a served folder comes through the scheme.
TEST(PageScheme, PagesLoadOnlyLocalAddresses) {
  tk::PageSchemeHandler scheme(nullptr);
  // `bubble_massage_other` in the cases below shares this folder's leading text, so a match must
  // end at a whole path segment.
  scheme.AllowFolder("/tmp/bubble_massage/");
  // Routes are decided from the folders allowed on `scheme`.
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
  // `Route` gives the address to load, or an empty URL when the request is dropped.
  for (const auto& c : cases)
    EXPECT_EQ(requests.Route(QUrl(c.url)).toString(QUrl::FullyEncoded).toStdString(), c.route) << c.url;
}

}  // namespace
