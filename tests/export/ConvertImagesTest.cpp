#include <gtest/gtest.h>

#include "export/ConvertImages.h"

using namespace sketchloom;

TEST(ConvertImagesTest, AnInputIsNamedAfterItsFileWithoutTheLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"logo.png", "logo"}, {"photo.final.png", "photo.final"},
      {"README", "README"}, {".hidden", ".hidden"},
      {"", "Image"},
  };
  for (const auto& [fileName, name] : cases)
    EXPECT_EQ(ConvertImages::inputName(fileName), name) << fileName;
  EXPECT_EQ(ConvertImages::unreadableMessage("Image"),
            QString::fromUtf8("\u201CImage\u201D isn't an image Sketchloom can read."));
}

TEST(ConvertImagesTest, OffersEveryFormatButTheImageSet) {
  for (ExportFormat format : ExportFormat::allCases)
    EXPECT_EQ(ConvertImages::offers(format), format != ExportFormat::imageSet);
}
