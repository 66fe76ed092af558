// Texture downloads decode through Texture2D.
#include <gtest/gtest.h>

#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/web/WebRequest.h"
#include "tests/support/Harness.h"

namespace engine {
namespace {

// One request reads a real PNG and the other plain text under a picture's name, so the bytes
// decide the outcome and not the extension.
TEST(TextureDownload, DecodesThePictureAndReportsBytesThatAreNone) {
  testsupport::Harness h;
  auto* source = New<Texture2D>(3, 2);
  source->SetPixel(0, 0, Color::red());
  source->Apply();
  std::vector<uint8_t> png = source->EncodeToPNG();
  const std::string good = h.packaged() + "/pic.png";
  const std::string bad = h.packaged() + "/pic.jpg";
  fs::WriteBytes(good, png.data(), png.size());
  fs::WriteText(bad, "not a picture");

  auto ok = WebRequest::GetTexture(good);
  ok->SendWebRequest();
  ASSERT_TRUE(WebRequests::PumpUntilDone(*ok, 30));
  ASSERT_EQ(ok->result(), WebRequest::Result::Success);
  // The static cast relies on GetTexture having installed a DownloadHandlerTexture; the dynamic
  // one checks the kind of texture it produced.
  auto* texture = dynamic_cast<Texture2D*>(static_cast<DownloadHandlerTexture*>(ok->downloadHandler())->texture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->GetPixel(0, 0), Color::red());

  auto broken = WebRequest::GetTexture(bad);
  broken->SendWebRequest();
  ASSERT_TRUE(WebRequests::PumpUntilDone(*broken, 30));
  // Reading the file works and only the decoding fails, so the result is a processing error and
  // not a failed transfer.
  EXPECT_EQ(broken->result(), WebRequest::Result::DataProcessingError);
}

}  // namespace
}  // namespace engine
