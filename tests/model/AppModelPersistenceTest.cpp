// Restoring and writing the model's persisted settings through real INI files,
// written by hand as a user or a fresh process would see them.

#include <gtest/gtest.h>

#include "IniFile.h"
#include "model/AppModel.h"
#include "model/StoredValues.h"

namespace sketchloom {
namespace {

using testing::IniFile;

// Everything the model persists, comparable as one value.
struct Persisted {
  // Each default here must equal the model's own default, because a model that reads nothing
  // usable is compared with Persisted{}.
  TraceOptions traceOptions;
  OutputOptions outputOptions;
  PreviewBackground background = PreviewBackground::checkerboard;
  bool showOutlines = false;
  bool showInspector = true;
  CompareMode compareMode = CompareMode::sideBySide;
  double overlayOpacity = 0.6;
  bool showSizeStrip = true;
  ExportFormat::Value exportFormat = ExportFormat::svg;
  bool saveNextToOriginals = false;
  QString filenamePrefix;
  QString filenameSuffix;
  std::vector<Preset> userPresets;

  // Persisted has a defaulted equality, so every persisted setting takes part in each comparison.
  friend bool operator==(const Persisted&, const Persisted&) = default;

  // Lets gtest print a whole Persisted when a comparison fails. The options and presets are shown
  // as their JSON text and the enums by their raw texts.
  friend void PrintTo(const Persisted& p, std::ostream* os) {
    *os << "{trace " << encodeJSONText(toJSON(p.traceOptions)) << ", output "
        << encodeJSONText(toJSON(p.outputOptions)) << ", " << rawValue(p.background).toStdString()
        << ", outlines " << p.showOutlines << ", inspector " << p.showInspector << ", "
        << rawValue(p.compareMode).toStdString() << ", opacity " << p.overlayOpacity << ", strip "
        << p.showSizeStrip << ", " << ExportFormat(p.exportFormat).rawValue() << ", next "
        << p.saveNextToOriginals << ", prefix '" << p.filenamePrefix.toStdString() << "', suffix '"
        << p.filenameSuffix.toStdString() << "', presets " << encodeJSONText(toJSON(p.userPresets))
        << "}";
  }
};

// The argument order must follow the field order of Persisted. A new persisted setting needs a
// field there and a getter call here.
Persisted persisted(const AppModel& model) {
  return Persisted{model.traceOptions(),        model.outputOptions(),  model.background(),
                   model.showOutlines(),        model.showInspector(),  model.compareMode(),
                   model.overlayOpacity(),      model.showSizeStrip(),  model.exportFormat(),
                   model.saveNextToOriginals(), model.filenamePrefix(), model.filenameSuffix(),
                   model.userPresets()};
}

// The body is wrapped under [General], so test lines name bare keys. The model reads everything it
// restores in its constructor, so one construction is enough.
Persisted restored(const QByteArray& iniBody) {
  IniFile ini("[General]\n" + iniBody + "\n");
  auto settings = ini.open();
  AppModel model(*settings);
  return persisted(model);
}

// Only tolerance is set, so a round trip that dropped the trace options would show up as a
// difference.
Preset sharpPreset() {
  Preset preset;
  preset.id = QStringLiteral("5A0B7E2C-1D3F-4A5B-8C9D-0E1F2A3B4C5D");
  preset.name = QStringLiteral("Sharp");
  preset.trace.tolerance = 0.1;
  return preset;
}

TEST(AppModelPersistenceTest, MissingMalformedOrMistypedValuesFallBackToTheirDefaults) {
  // Each line holds one key with a value the model must reject. The values include JSON that is
  // not an object or has mistyped fields, a fractional decimals, a colour missing channels, and
  // raw texts in the wrong case. Some wrap a value in @ByteArray where a plain value is expected,
  // and some are preset lists where one entry lacks trace or name.
  const char* cases[] = {
      "",
      "traceOptions=not json",
      R"ini(traceOptions="{\"threshold\":\"high\"}")ini",
      R"ini(traceOptions="@ByteArray([0.5])")ini",
      "traceOptions=true",
      R"ini(traceOptions=a, b)ini",
      R"ini(outputOptions="@ByteArray({\"decimals\":1.5})")ini",
      R"ini(outputOptions="{\"customColor\":{\"r\":1}}")ini",
      "outputOptions=3",
      "background=Dark",
      "background=transparent",
      "background=a,b",
      "showOutlines=maybe",
      "showOutlines=@ByteArray(true)",
      "showInspector=maybe",
      "showInspector=2",
      "showInspector=",
      "compareMode=Overlay",
      "compareMode=side by side",
      "overlayOpacity=opaque",
      "overlayOpacity=nan",
      "overlayOpacity=true",
      "overlayOpacity=@ByteArray(0.3)",
      "showSizeStrip=@ByteArray(false)",
      "showSizeStrip=no way",
      "exportFormat=png",
      "exportFormat=SVG",
      "exportFormat=imageset",
      "saveNextToOriginals=sure",
      "filenamePrefix=a,b",
      "filenameSuffix=@ByteArray(-dark)",
      R"ini(userPresets="@ByteArray([{\"id\":\"a\",\"name\":\"A\",\"trace\":{}},{\"id\":\"b\",\"name\":\"B\"}])")ini",
      R"ini(userPresets="[{\"id\":\"a\",\"trace\":{}}]")ini",
      R"ini(userPresets="{}")ini",
      "userPresets=42",
  };
  // Streaming the line into the failure names the case that fell through.
  for (const char* line : cases) EXPECT_EQ(restored(line), Persisted{}) << line;
}

TEST(AppModelPersistenceTest, ValuesReadBackAsTextAreAccepted) {
  struct Case {
    const char* line;
    // Each case edits a default Persisted into what its line should restore. Capture-free lambdas
    // convert to this plain function pointer.
    void (*expect)(Persisted&);
  };
  // These cases show the accepted text forms: options as quoted JSON, with or without a @ByteArray
  // wrapper; enums in exact lower-camel raw text; booleans as true or false; and strings as given.
  const Case cases[] = {
      {R"ini(traceOptions="{\"threshold\":0.3,\"colorCount\":4}")ini",
       [](Persisted& p) {
         p.traceOptions.threshold = 0.3;
         p.traceOptions.colorCount = 4;
       }},
      {R"ini(traceOptions="@ByteArray({\"pixelExact\":true})")ini",
       [](Persisted& p) { p.traceOptions.pixelExact = true; }},
      {R"ini(outputOptions="{\"fill\":\"currentColor\",\"decimals\":1}")ini",
       [](Persisted& p) {
         p.outputOptions.fill = FillOption::currentColor;
         p.outputOptions.decimals = 1;
       }},
      {"background=dark", [](Persisted& p) { p.background = PreviewBackground::dark; }},
      {"background=light", [](Persisted& p) { p.background = PreviewBackground::light; }},
      {"showOutlines=true", [](Persisted& p) { p.showOutlines = true; }},
      {"showInspector=false", [](Persisted& p) { p.showInspector = false; }},
      {"compareMode=overlay", [](Persisted& p) { p.compareMode = CompareMode::overlay; }},
      {"compareMode=difference", [](Persisted& p) { p.compareMode = CompareMode::difference; }},
      {"overlayOpacity=0.25", [](Persisted& p) { p.overlayOpacity = 0.25; }},
      {"overlayOpacity=1", [](Persisted& p) { p.overlayOpacity = 1; }},
      {"showSizeStrip=false", [](Persisted& p) { p.showSizeStrip = false; }},
      {"exportFormat=swiftUI", [](Persisted& p) { p.exportFormat = ExportFormat::swiftUI; }},
      {"exportFormat=imageSet", [](Persisted& p) { p.exportFormat = ExportFormat::imageSet; }},
      {"saveNextToOriginals=true", [](Persisted& p) { p.saveNextToOriginals = true; }},
      {"filenamePrefix=icon-", [](Persisted& p) { p.filenamePrefix = "icon-"; }},
      {R"ini(filenameSuffix=" -dark, v2")ini",
       [](Persisted& p) { p.filenameSuffix = " -dark, v2"; }},
      {"filenameSuffix=42", [](Persisted& p) { p.filenameSuffix = "42"; }},
      {R"ini(userPresets="[{\"id\":\"5A0B7E2C-1D3F-4A5B-8C9D-0E1F2A3B4C5D\",\"name\":\"Sharp\",\"trace\":{\"tolerance\":0.1},\"output\":null}]")ini",
       [](Persisted& p) { p.userPresets = {sharpPreset()}; }},
  };
  for (const Case& c : cases) {
    Persisted expected;
    c.expect(expected);
    EXPECT_EQ(restored(c.line), expected) << c.line;
  }
}

// A hand-edited or damaged file may hold any number: what the controls could
// never set is read at the nearest limit they keep to.
TEST(AppModelPersistenceTest, AbsurdNumbersAreReadWithinTheControlsLimits) {
  struct Case {
    const char* line;
    void (*expect)(Persisted&);
  };
  // Worked limits: minArea -9e18 becomes 0 and 1e300 becomes 50; threshold 2 becomes 0.9;
  // colorCount 1000000 becomes 8 and -3 becomes 1; cornerAngle -40 becomes 30; tolerance 0 becomes
  // 0.05. Values at the edges, such as threshold 0.1 and cornerAngle 180, are kept.
  const Case cases[] = {
      {R"ini(traceOptions="{\"minArea\":-9e18,\"threshold\":2,\"colorCount\":1000000}")ini",
       [](Persisted& p) {
         p.traceOptions.minArea = 0;
         p.traceOptions.threshold = 0.9;
         p.traceOptions.colorCount = 8;
       }},
      {R"ini(traceOptions="{\"minArea\":1e300,\"cornerAngle\":-40,\"tolerance\":0,\"colorCount\":-3}")ini",
       [](Persisted& p) {
         p.traceOptions.minArea = 50;
         p.traceOptions.cornerAngle = 30;
         p.traceOptions.tolerance = 0.05;
         p.traceOptions.colorCount = 1;
       }},
      {R"ini(traceOptions="{\"threshold\":0.1,\"cornerAngle\":180,\"colorCount\":8}")ini",
       [](Persisted& p) {
         p.traceOptions.threshold = 0.1;
         p.traceOptions.cornerAngle = 180;
         p.traceOptions.colorCount = 8;
       }},
      {R"ini(outputOptions="{\"fill\":\"custom\",\"customColor\":{\"r\":-9e18,\"g\":1e300,\"b\":12.5}}")ini",
       [](Persisted& p) {
         p.outputOptions.fill = FillOption::custom;
         p.outputOptions.customColor = RGB{0, 255, 12.5};
       }},
      {"overlayOpacity=-3", [](Persisted& p) { p.overlayOpacity = 0; }},
      {"overlayOpacity=9e18", [](Persisted& p) { p.overlayOpacity = 1; }},
      {R"ini(userPresets="[{\"id\":\"A\",\"name\":\"Wide\",\"trace\":{\"minArea\":-9e18},\"output\":{\"customColor\":{\"r\":300,\"g\":0,\"b\":0}}}]")ini",
       [](Persisted& p) {
         // The same limits apply inside a preset: minArea -9e18 becomes 0 and red 300 becomes 255.
         Preset preset{"A", "Wide", {}, OutputOptions{}};
         preset.trace.minArea = 0;
         preset.output->customColor = RGB{255, 0, 0};
         p.userPresets = {preset};
       }},
  };
  for (const Case& c : cases) {
    Persisted expected;
    c.expect(expected);
    EXPECT_EQ(restored(c.line), expected) << c.line;
  }
}

// Ids are how presets are told apart and deleted: one that a built-in preset
// owns, or an earlier preset has, would offer two presets as one. Such
// presets are left out, the file is not touched by reading it, and what it
// held is kept aside before the list is next written.
TEST(AppModelPersistenceTest, PresetsWithReservedOrRepeatedIdsAreLeftOutAndKeptAside) {
  // A 2000-character name checks that reading keeps names whole.
  const QString longName(2000, QLatin1Char('w'));
  // Five entries: A "Mine", a builtin.icon entry, a second A "Twin", a builtin.mine entry, and B
  // with the long name and minArea -9e18. Only A "Mine" and B are expected to survive, with B's
  // minArea limited to 0.
  const QByteArray raw = R"ini([{"id":"A","name":"Mine","trace":{}},)ini"
                         R"ini({"id":"builtin.icon","name":"Not Icon","trace":{"minArea":9}},)ini"
                         R"ini({"id":"A","name":"Twin","trace":{"threshold":0.7}},)ini"
                         R"ini({"id":"builtin.mine","name":"Other","trace":{}},)ini"
                         R"ini({"id":"B","name":")ini" +
                         longName.toUtf8() + R"ini(","trace":{"minArea":-9e18}}])ini";
  // The inner quotes are escaped so the JSON is stored as one quoted INI value.
  const QByteArray file =
      "[General]\nuserPresets=\"" + QByteArray(raw).replace("\"", "\\\"") + "\"\n";
  Preset kept{"B", longName, {}, std::nullopt};
  kept.trace.minArea = 0;
  IniFile ini(file);
  {
    auto settings = ini.open();
    AppModel model(*settings);
    EXPECT_EQ(model.userPresets(),
              (std::vector<Preset>{Preset{"A", "Mine", {}, std::nullopt}, kept}))
        << "names stay whole; menus shorten them";
    // After a sync, the file text must still match byte for byte, which shows that constructing
    // the model wrote nothing.
    settings->sync();
    EXPECT_EQ(ini.contents(), file) << "reading writes nothing";

    // Deleting A is the first write of the list. The full original JSON is stashed under
    // userPresets.unreadable, and the stored list keeps only B.
    model.deletePreset(model.userPresets().front());
    EXPECT_EQ(storedData(settings->value("userPresets.unreadable")), raw);
    EXPECT_EQ(decodePresets(parseJSON(storedData(settings->value("userPresets"))->toStdString())),
              std::vector<Preset>{kept});
  }
  // Parsing the written text afresh shows that B alone is restored.
  IniFile copy(ini.contents());
  auto settings = copy.open();
  EXPECT_EQ(AppModel(*settings).userPresets(), std::vector<Preset>{kept});
}

TEST(AppModelPersistenceTest, CreatingAModelWritesNothing) {
  // The inputs are no file at all, an empty section, rejected values, values outside the limits,
  // and a repeated preset id. None of them may cause a write while a model is built.
  const QByteArray files[] = {
      QByteArray(),  // no file at all
      "[General]\n",
      "[General]\nbackground=Dark\nshowInspector=maybe\n"
      R"ini(userPresets="[{\"id\":\"a\"}]")ini"
      "\nfolderBookmarks=junk\nrecentImages=junk\n",
      "[General]\noverlayOpacity=-7\n"
      R"ini(traceOptions="{\"minArea\":-9e18}")ini"
      "\n"
      R"ini(userPresets="[{\"id\":\"a\",\"name\":\"A\",\"trace\":{}},{\"id\":\"a\",\"name\":\"B\",\"trace\":{}}]")ini"
      "\n",
      "[General]\nbackground=dark\nshowOutlines=true\nexportFormat=pdf\n",
  };
  for (const QByteArray& text : files) {
    IniFile ini(text);
    {
      auto settings = ini.open();
      AppModel model(*settings);
      // A second model on the same settings must see exactly what the first did.
      AppModel second(*settings);
      EXPECT_EQ(persisted(model), persisted(second));
      settings->sync();
    }
    // A missing file must not be created, and an existing one must stay byte-identical.
    EXPECT_EQ(ini.exists(), !text.isNull()) << text.constData();
    EXPECT_EQ(ini.contents(), text);
  }
}

// Every field is moved off its default so that a lost value would show.
TEST(AppModelPersistenceTest, EverySettingSurvivesARestartInItsWrittenForm) {
  Persisted changed;
  changed.traceOptions.threshold = 0.35;
  changed.traceOptions.colorCount = 6;
  changed.outputOptions.fill = FillOption::custom;
  changed.outputOptions.customColor = RGB{10, 20.5, 255};
  changed.outputOptions.frame.size = 32;
  changed.background = PreviewBackground::light;
  changed.showOutlines = true;
  changed.showInspector = false;
  changed.compareMode = CompareMode::difference;
  changed.overlayOpacity = 0.3;
  changed.showSizeStrip = false;
  changed.exportFormat = ExportFormat::vectorDrawable;
  changed.saveNextToOriginals = true;
  // The prefix holds @, a comma, quotes and an equals sign, and the suffix holds non-ASCII
  // letters. Both test that the INI text escapes and decodes them.
  changed.filenamePrefix = QStringLiteral("@icon, \"a\"=");
  changed.filenameSuffix = QString::fromUtf8("-d\u00e9j\u00e0");
  changed.userPresets = {sharpPreset()};

  IniFile ini;
  {
    auto settings = ini.open();
    AppModel model(*settings);
    model.setTraceOptions(changed.traceOptions);
    model.setOutputOptions(changed.outputOptions);
    model.setBackground(changed.background);
    model.setShowOutlines(changed.showOutlines);
    model.setShowInspector(changed.showInspector);
    model.setCompareMode(changed.compareMode);
    model.setOverlayOpacity(changed.overlayOpacity);
    model.setShowSizeStrip(changed.showSizeStrip);
    model.setExportFormat(changed.exportFormat);
    model.setSaveNextToOriginals(changed.saveNextToOriginals);
    model.setFilenamePrefix(changed.filenamePrefix);
    model.setFilenameSuffix(changed.filenameSuffix);
    model.setUserPresets(changed.userPresets);
    // This checks the in-memory state before the file is reread.
    EXPECT_EQ(persisted(model), changed);
  }
  // A copy of the written file, parsed from its text as a new process would.
  IniFile copy(ini.contents());
  auto settings = copy.open();
  EXPECT_EQ(persisted(AppModel(*settings)), changed);
  // After each setter has been called once, every key in allSettingsKeys must be in the file.
  for (AppModel::SettingsKey key : AppModel::allSettingsKeys)
    EXPECT_TRUE(settings->contains(AppModel::key(key))) << AppModel::key(key).toStdString();
  // Enums are stored as their raw texts and booleans as the text "true".
  EXPECT_EQ(settings->value("background").toString(), "light");
  EXPECT_EQ(settings->value("exportFormat").toString(), "vectorDrawable");
  EXPECT_EQ(settings->value("showOutlines").toString(), "true");
}

TEST(AppModelPersistenceTest, OptionsAreWrittenOnlyWhenTheyChange) {
  IniFile ini;
  auto settings = ini.open();
  AppModel model(*settings);

  // Assigning options equal to the current defaults stores nothing for either key.
  model.setTraceOptions(TraceOptions{});
  model.setOutputOptions(OutputOptions{});
  EXPECT_FALSE(settings->contains("traceOptions"));
  EXPECT_FALSE(settings->contains("outputOptions"));

  TraceOptions trace;
  trace.cornerAngle = 120;
  model.setTraceOptions(trace);
  // The trace options are stored as JSON bytes that decode back to an equal value; the untouched
  // output options stay absent.
  EXPECT_EQ(
      decodeTraceOptions(parseJSON(settings->value("traceOptions").toByteArray().toStdString())),
      trace);
  EXPECT_FALSE(settings->contains("outputOptions"));
}

TEST(AppModelPersistenceTest, OptionsThatCannotBeEncodedRemoveTheStoredValue) {
  IniFile ini;
  auto settings = ini.open();
  AppModel model(*settings);
  OutputOptions output;
  output.frame.padding = 4;
  model.setOutputOptions(output);
  ASSERT_TRUE(settings->contains("outputOptions"));

  // NaN has no JSON form. The stored outputOptions key is removed rather than left holding the
  // earlier padding of 4.
  output.customColor.r = std::numeric_limits<double>::quiet_NaN();
  model.setOutputOptions(output);
  EXPECT_FALSE(settings->contains("outputOptions"));
}

TEST(AppModelPersistenceTest, PreferencesAreWrittenOnEveryAssignmentEvenEqualOnes) {
  IniFile ini;
  auto settings = ini.open();
  AppModel model(*settings);
  // Unlike the options, these preferences are written even when the value equals the default.
  model.setBackground(PreviewBackground::checkerboard);
  model.setShowInspector(true);
  model.setOverlayOpacity(0.6);
  model.setFilenamePrefix(QString());
  model.setUserPresets({});
  EXPECT_EQ(settings->value("background").toString(), "checkerboard");
  EXPECT_EQ(settings->value("showInspector").toBool(), true);
  EXPECT_EQ(settings->value("overlayOpacity").toDouble(), 0.6);
  EXPECT_TRUE(settings->contains("filenamePrefix"));
  // An empty preset list is stored as the JSON text "[]".
  EXPECT_EQ(settings->value("userPresets").toByteArray(), "[]");
}

TEST(AppModelPersistenceTest, ABadSecondPresetEmptiesTheListAndItsRawValueSurvivesTheNextSave) {
  // The second preset lacks trace. Unlike a reserved or repeated id, this rejects the whole list
  // rather than one entry.
  const QByteArray raw =
      R"ini([{"id":"A","name":"Mine","trace":{}},{"id":"B","name":"Broken","output":{}}])ini";
  IniFile ini("[General]\nuserPresets=\"" + QByteArray(raw).replace("\"", "\\\"") + "\"\n");
  {
    auto settings = ini.open();
    AppModel model(*settings);
    EXPECT_TRUE(model.userPresets().empty());

    // The first save after a rejected read stashes the raw text under userPresets.unreadable.
    model.setUserPresets({sharpPreset()});
    EXPECT_EQ(storedData(settings->value("userPresets.unreadable")), raw);
    // Later writes over readable data keep nothing more.
    model.setUserPresets({});
    // A later save, when the list was read fine, creates no further stash key.
    EXPECT_FALSE(settings->contains("userPresets.unreadable.2"));
  }
  IniFile copy(ini.contents());
  auto settings = copy.open();
  // After a restart, the stash is still there and the list holds the empty list written last.
  EXPECT_EQ(storedData(settings->value("userPresets.unreadable")), raw);
  EXPECT_TRUE(AppModel(*settings).userPresets().empty());
}

TEST(AppModelPersistenceTest, StoresAreMadeOnTheSameSettings) {
  IniFile ini;
  // An empty a.png file is created so that there is a real file to record as a recent image.
  const QString image = ini.folder() + "/a.png";
  QFile(image).open(QIODevice::WriteOnly);
  auto settings = ini.open();
  {
    AppModel model(*settings);
    // defaults() is the very QSettings object the model was built on.
    EXPECT_EQ(&model.defaults(), settings.get());
    model.folderAccess().storeBookmark(ini.folder());
    model.recentImages().add({image});
  }
  // After the first model is destroyed and the settings are synced, a new model sees the bookmark
  // and the recent image it stored.
  settings->sync();
  AppModel model(*settings);
  EXPECT_EQ(model.folderAccess().folders(), QStringList{ini.folder()});
  ASSERT_EQ(model.recentImages().entries().size(), 1);
  EXPECT_EQ(model.recentImages().entries().front().path, image);
}

}  // namespace
}  // namespace sketchloom
