/*
 * Checks the printed file sheet in two steps. The layout tests build a state by hand, partly from
 * a stored apartment, and compare the sheet that PrintLayout makes of it: header, detail grid,
 * text blocks and contact blocks. The bloc tests go the other way round and check how loading a
 * file and changing the print options fill that state. Both meet in the detail inputs with their
 * count and row count, which must agree with one another.
 */
#include "FilePrintFixture.h"

#include "files/print/FilePrintBloc.h"
#include "files/print/PrintLayout.h"
#include "repositories/AccessRights.h"

#include <QtTest/QSignalSpy>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Ids start at 1 but keys and titles at 0, so a count of 3 gives the titles i0, i1 and i2. The
// title shows in an expected grid which input landed where.
std::vector<FormInput> numberedInputs(int count)
{
    std::vector<FormInput> inputs;
    for (int i = 0; i < count; ++i)
        inputs.push_back(FormInput{.id = i + 1, .key = u"k%1"_s.arg(i), .parentKey = u"info"_s,
                                   .title = u"i%1"_s.arg(i)});
    return inputs;
}

// Lines are numbered from L1, so the first line of a block tells where the card was cut.
FormCard cardWithLines(const char *title, int lines)
{
    FormCard card;
    card.title = text(title);
    for (int i = 1; i <= lines; ++i)
        card.valueTexts.append(u"L%1"_s.arg(i));
    return card;
}

// Reads just the pairs a row draws, so rows of different widths can be compared. A pair that is
// drawn but blank stays in the list as an empty string.
std::vector<QStringList> rowLabels(const PrintSheet &sheet)
{
    std::vector<QStringList> rows;
    for (const PrintDetailRow &row : sheet.detailRows) {
        QStringList labels;
        for (int i = 0; i < row.drawnPairs(); ++i)
            labels.append(row.labels()[size_t(i)]);
        rows.push_back(labels);
    }
    return rows;
}

class PrintLayoutTest : public FilePrintTest {
protected:
    // Reads the file back from the store, so it has to be saved already; the result is
    // dereferenced unchecked. Rights are those of whoever is signed in at the time of the call, so
    // signIn() comes first. The print options keep their defaults.
    FilePrintState stateOf(const File &file)
    {
        FilePrintState state;
        state.status = PrintStatus::normal;
        state.accessRights = AccessRights::ofCurrentUser(hub());
        state.file = FileViewModel(*repo<FileRepository>()->getById<File>(file.id));
        // An empty logo, which is not the same as an unset one.
        state.logo = QByteArray();
        return state;
    }
    // Takes the state by value, so one base state can serve many counts. It sets the inputs, their
    // number and the number of further rows together, because the layout is given all three.
    FilePrintState withInputs(FilePrintState state, int count)
    {
        state.detailInputs = numberedInputs(count);
        state.detailCount = count;
        state.detailRowCount = printDetailRowCount(count);
        return state;
    }
};

} // namespace

TEST(PrintDetailRowCount, CountsFurtherRowsOfFour)
{
    // Two inputs share the first row with trade and type, and the rest goes in fours, rounded up.
    // So 6 inputs leave 4 and need one further row, while 7 leave 5 and need two.
    const struct { int inputs; int rows; } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {6, 1}, {7, 2}, {10, 2}, {11, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inputs);
        EXPECT_EQ(printDetailRowCount(c.inputs), c.rows);
    }
}

// The balancing keeps a single input from standing alone at the end. With 7 inputs, five remain
// after the first row; split as 4 and 1 the last would be alone, so the row before gives one up
// and they become 3 and 2. With 8 the split is 4 and 2 and stays as it is. With 11 it goes from 4,
// 4, 1 to 4, 3, 2. Without any input there is no row at all, not even for trade and type.
TEST_F(PrintLayoutTest, DetailGridPutsTradeAndTypeFirstAndBalancesOnlyWithTwoFurtherRows)
{
    const QString trade = u"نوع معامله"_s;
    const QString type = u"نوع ملک"_s;
    const struct {
        int inputs;
        std::vector<QStringList> rows;
    } cases[] = {
        {0, {}},
        {1, {{trade, type, u"i0"_s}}},
        {2, {{trade, type, u"i0"_s, u"i1"_s}}},
        // One further row has no row before it to take from: input 2 stays alone, input 1
        // is not repeated.
        {3, {{trade, type, u"i0"_s, u"i1"_s}, {u"i2"_s, QString()}}},
        {7, {{trade, type, u"i0"_s, u"i1"_s}, {u"i2"_s, u"i3"_s, u"i4"_s}, {u"i5"_s, u"i6"_s}}},
        {8, {{trade, type, u"i0"_s, u"i1"_s}, {u"i2"_s, u"i3"_s, u"i4"_s, u"i5"_s}, {u"i6"_s, u"i7"_s}}},
        {11, {{trade, type, u"i0"_s, u"i1"_s}, {u"i2"_s, u"i3"_s, u"i4"_s, u"i5"_s}, {u"i6"_s, u"i7"_s, u"i8"_s},
              {u"i9"_s, u"i10"_s}}},
    };
    const FilePrintState base = stateOf(apartment());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inputs);
        const PrintSheet sheet = PrintLayout(withInputs(base, c.inputs)).sheet();
        EXPECT_EQ(rowLabels(sheet), c.rows);
    }
    // The table compares labels alone, so the values of trade and type are checked here.
    const PrintSheet one = PrintLayout(withInputs(base, 1)).sheet();
    ASSERT_EQ(one.detailRows.size(), 1u);
    EXPECT_EQ(one.detailRows[0].value1, u"فروش"_s);
    EXPECT_EQ(one.detailRows[0].value2, u"آپارتمان"_s);
}

TEST_F(PrintLayoutTest, ValuesAreGroupedForCurrencyInputsAndLabelsFollowTheActiveTrade)
{
    FilePrintState state = stateOf(apartment([](File &f) { f.tradeType = 13; }));
    state.detailInputs = {FormInput{.id = 1, .key = u"price_2"_s, .parentKey = u"price"_s, .title = u"قیمت کل"_s,
                                    .requestTitle = u"سقف قیمت"_s, .currency = true},
                          FormInput{.id = 2, .key = u"room"_s, .parentKey = u"info"_s, .title = u"تعداد خواب"_s,
                                    .requestTitle = u"حداقل خواب"_s}};
    // Two inputs fit beside trade and type, so the number of further rows can stay at its default.
    state.detailCount = 2;
    const PrintSheet sheet = PrintLayout(state).sheet();
    ASSERT_EQ(sheet.detailRows.size(), 1u);
    const PrintDetailRow &row = sheet.detailRows[0];
    // An archived request (13) prints as the live request 5.
    EXPECT_EQ(row.value1, u"متقاضی خرید"_s);
    EXPECT_EQ(row.label3, u"سقف قیمت"_s);
    // Grouped because the input is marked as currency; the room count below is not marked and
    // prints plain.
    EXPECT_EQ(row.value3, u"6,000,000,000"_s);
    EXPECT_EQ(row.label4, u"حداقل خواب"_s);
    EXPECT_EQ(row.value4, u"2"_s);
}

TEST_F(PrintLayoutTest, HeaderCarriesCodesAndRegisterDate)
{
    const PrintSheet sheet = PrintLayout(stateOf(apartment())).sheet();
    EXPECT_EQ(sheet.header[0], u"شناسه فایل: A-7"_s);
    EXPECT_EQ(sheet.header[1], u"کد فایل: 1024"_s);
    EXPECT_TRUE(sheet.header[2].startsWith(u"تاریخ ثبت: "_s));
    // Accepts the year in Latin or in Persian digits.
    EXPECT_TRUE(sheet.header[2].contains(u"1402"_s) || sheet.header[2].contains(u"۱۴۰۲"_s))
        << sheet.header[2].toStdString();
}

TEST_F(PrintLayoutTest, CardLinesAreCutIntoBlocksOfFiveWithOneTitle)
{
    FilePrintState state = stateOf(apartment());
    // Description and address would add blocks of their own and shift the indexes checked below.
    state.showDescription = false;
    state.showAddress = false;
    state.cards = {cardWithLines("امکانات", 12), cardWithLines("چشم انداز", 7)};
    const PrintSheet sheet = PrintLayout(state).sheet();
    const struct {
        qsizetype lines;
        QString first;
        bool showTitle;
        bool continuation;
        // Marks the blocks of the last card, not the last block: both parts of the second card
        // carry it.
        bool last;
    } expected[] = {
        {5, u"L1"_s, false, false, false}, {5, u"L6"_s, true, true, false}, {2, u"L11"_s, false, true, false},
        {5, u"L1"_s, true, false, true},   {2, u"L6"_s, false, true, true},
    };
    ASSERT_EQ(sheet.blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < sheet.blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const PrintTextBlock &block = sheet.blocks[i];
        EXPECT_EQ(block.lines.size(), expected[i].lines);
        EXPECT_EQ(block.lines.first(), expected[i].first);
        EXPECT_EQ(block.showTitle, expected[i].showTitle);
        EXPECT_EQ(block.isContinuation, expected[i].continuation);
        EXPECT_EQ(block.isLast, expected[i].last);
        EXPECT_EQ(block.height, 17);
        // The title is filled in on all blocks, also where it is not shown. The first three blocks
        // belong to the first card.
        EXPECT_EQ(block.title, i < 3 ? u"امکانات"_s : u"چشم انداز"_s);
    }
}

TEST_F(PrintLayoutTest, OptionsChooseTheBlocks)
{
    FilePrintState all = withInputs(stateOf(apartment()), 2);
    all.cards = {cardWithLines("امکانات", 2)};
    const PrintSheet full = PrintLayout(all).sheet();
    // With the options at their defaults the card comes first, then the description, then the
    // address.
    ASSERT_EQ(full.blocks.size(), 3u);
    EXPECT_EQ(full.blocks[1].title, u"توضیحات"_s);
    EXPECT_EQ(full.blocks[1].lines, QStringList{u"نورگیر و نوساز"_s});
    EXPECT_EQ(full.blocks[1].height, 25);
    EXPECT_EQ(full.blocks[2].title, u"آدرس"_s);
    // The district name and the street address are joined into one line. The stored district text
    // ends in # and comma marks, which must not be printed.
    EXPECT_EQ(full.blocks[2].lines, QStringList{u"ونک  - کوچه سوم، پلاک ۱۲"_s});
    ASSERT_TRUE(full.ownerBlock && full.agentBlock && full.agencyAddress);

    FilePrintState none = all;
    none.showDescription = none.showOwnerInfo = none.showPrices = none.showAddress = none.showContactInfo = false;
    const PrintSheet bare = PrintLayout(none).sheet();
    EXPECT_EQ(bare.header, full.header);
    // The row stays although prices are off, because these numbered inputs are not prices.
    // Dropping price inputs and counting again is tested on the bloc further down.
    EXPECT_EQ(bare.detailRows.size(), 1u);
    ASSERT_EQ(bare.blocks.size(), 1u);
    EXPECT_EQ(bare.blocks[0].title, u"امکانات"_s);
    EXPECT_FALSE(bare.ownerBlock);
    EXPECT_FALSE(bare.agentBlock);
    EXPECT_FALSE(bare.agencyAddress);
}

TEST_F(PrintLayoutTest, OwnerBlockAndAddressNeedTheSensitiveInformationRight)
{
    const File file = apartment();
    const struct {
        const char *who;
        User *user;
        bool sensitive;
    } cases[] = {{"owner", &owner, true}, {"vice-manager", &viceManager, true}, {"agent", &agent, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // Has to come before stateOf(), which takes the rights of the current user.
        signIn(*c.user);
        const PrintSheet sheet = PrintLayout(stateOf(file)).sheet();
        EXPECT_EQ(sheet.ownerBlock.has_value(), c.sensitive);
        // Looks for a word that occurs in the street address but not in the district, so it tells
        // whether the street is printed.
        EXPECT_EQ(sheet.blocks.back().lines.first().contains(u"پلاک"_s), c.sensitive);
        if (c.sensitive) {
            const std::vector<PrintContactCell> &cells = *sheet.ownerBlock;
            ASSERT_EQ(cells.size(), 4u);
            EXPECT_EQ(cells[0].label, u"مالک"_s);
            EXPECT_EQ(cells[0].value, u"مریم رضایی"_s);
            EXPECT_EQ(cells[1].value, u"09123333333"_s);
            EXPECT_EQ(cells[2].value, u"09124444444"_s);
            EXPECT_EQ(cells[3].label, u"تلفن ثابت"_s);
            EXPECT_EQ(cells[3].value, u"02122222222"_s);
        }
    }
    // Without rights there is no access at all.
    FilePrintState nobody = stateOf(file);
    nobody.accessRights.reset();
    EXPECT_FALSE(PrintLayout(nobody).sheet().ownerBlock);

    // The loop ended with the agent signed in, who would get no owner block.
    signIn(owner);
    const PrintSheet request = PrintLayout(stateOf(apartment([](File &f) {
                                              // The first apartment already uses the default id.
                                              f.serverId = text("p-2");
                                              f.tradeType = 6;
                                          }))).sheet();
    ASSERT_TRUE(request.ownerBlock);
    EXPECT_EQ((*request.ownerBlock)[0].label, u"متقاضی"_s);
}

// With an agent the cells hold the agent's mobile, name and the agency. Without one the owner's
// mobile comes first and the agency's name takes the place of the person's.
TEST_F(PrintLayoutTest, AgentBlockIsTheFilesAgentOrItsOwner)
{
    const PrintSheet withAgent = PrintLayout(stateOf(apartment())).sheet();
    ASSERT_TRUE(withAgent.agentBlock);
    EXPECT_EQ((*withAgent.agentBlock)[0].value, u"09121111111"_s);
    EXPECT_EQ((*withAgent.agentBlock)[1].value, u"رضا محمدی"_s);
    EXPECT_EQ((*withAgent.agentBlock)[2].value, u"املاک آفتاب"_s);
    EXPECT_EQ(withAgent.agencyAddress, u"تهران، ونک، خیابان ملاصدرا"_s);

    const PrintSheet ownFile =
        PrintLayout(stateOf(apartment([](File &f) {
            f.serverId = text("p-2");
            // Id 0 leaves the file without an agent.
            f.agent.setTargetId(0);
        }))).sheet();
    ASSERT_TRUE(ownFile.agentBlock);
    EXPECT_EQ((*ownFile.agentBlock)[0].value, u"09120000001"_s);
    EXPECT_EQ((*ownFile.agentBlock)[1].value, u"املاک آفتاب"_s);
}

// ---- the state holder

namespace {

class FilePrintBlocTest : public FilePrintTest {
protected:
    // Callers read the state straight after this, without waiting, so the tests need the load to
    // finish within add().
    void load(FilePrintBloc &bloc, const QString &id) { bloc.add(FilePrintLoadRequested{id}); }
    // An input without a key gives an empty string, so the list keeps the length and order of the
    // inputs.
    static QStringList keysOf(const std::vector<FormInput> &inputs)
    {
        QStringList keys;
        for (const FormInput &input : inputs)
            keys.append(input.key.value_or(QString()));
        return keys;
    }
};

} // namespace

TEST_F(FilePrintBlocTest, LoadKeepsDetailInputsAndPrintLinesOfTheOtherCards)
{
    apartment();
    FilePrintBloc bloc(services());
    load(bloc, u"p-1"_s);
    const FilePrintState &state = bloc.state();
    ASSERT_EQ(state.status, PrintStatus::normal);
    // Five of the ten inputs of the detail card remain, in the order of the structure. Code,
    // customer, district, address and city are left out of the grid.
    EXPECT_EQ(keysOf(state.detailInputs), (QStringList{u"home"_s, u"price_1"_s, u"room"_s, u"price_2"_s, u"build_year"_s}));
    EXPECT_EQ(state.detailCount, 5);
    // Two of the five inputs go into the first row and the other three into one further row.
    EXPECT_EQ(state.detailRowCount, 1);
    ASSERT_EQ(state.cards.size(), 2u);
    EXPECT_EQ(state.cards[0].title, u"امکانات"_s);
    // The attached prices and tenant inputs never print; a zero never does.
    EXPECT_EQ(state.cards[0].valueTexts,
              (QStringList{u"آسانسور"_s, u"پارکینگ"_s, u"مسقف"_s, u"تعداد پارکینگ 2"_s, u"مبلغ وام 1,500,000"_s}));
    // The hashtag card prints its title whatever the file holds; the view card is left out.
    EXPECT_EQ(state.cards[1].title, u"برچسب ها"_s);
    EXPECT_EQ(state.cards[1].valueTexts, QStringList{u"فوری"_s});
    ASSERT_TRUE(state.logo);
    EXPECT_FALSE(state.logo->isEmpty());
    ASSERT_TRUE(state.file);
    EXPECT_EQ(state.file->autoCode(), u"1024"_s);
    EXPECT_TRUE(state.hasSensitiveInfoAccess());
}

TEST_F(FilePrintBlocTest, ZeroOrMissingAttachedValuesGiveNoLine)
{
    apartment([](File &f) {
        // Replaces the whole record, so a negative loan and a zero parking count are tested
        // together. The three toggles still print, and the card stays.
        f.info.setTarget(std::make_shared<FileInfo>(FileInfo{.grantAmount = -3, .numberOfParking = 0}));
    });
    FilePrintBloc bloc(services());
    load(bloc, u"p-1"_s);
    ASSERT_EQ(bloc.state().cards.size(), 2u);
    EXPECT_EQ(bloc.state().cards[0].valueTexts, (QStringList{u"آسانسور"_s, u"پارکینگ"_s, u"مسقف"_s}));
}

TEST_F(FilePrintBlocTest, ArchivedFilePrintsWithTheCardsOfItsLiveTrade)
{
    // The structure has cards for trade 1 only, so finding five inputs shows that trade 9 was
    // looked up as its live trade.
    apartment([](File &f) { f.tradeType = 9; });
    FilePrintBloc bloc(services());
    load(bloc, u"p-1"_s);
    EXPECT_EQ(bloc.state().status, PrintStatus::normal);
    EXPECT_EQ(bloc.state().detailCount, 5);
}

TEST_F(FilePrintBlocTest, UnknownOrEmptyIdPublishesNothing)
{
    apartment();
    // The word "null" is treated as a missing id, just like an empty one.
    for (const QString &id : {u"p-unknown"_s, QString(), u"null"_s}) {
        SCOPED_TRACE(id.toStdString());
        FilePrintBloc bloc(services());
        // Set up before the load, so that a change published during it would be counted. A new
        // bloc for each id keeps the passes apart.
        QSignalSpy published(&bloc, &BlocBase::changed);
        load(bloc, id);
        EXPECT_EQ(published.count(), 0);
        EXPECT_EQ(bloc.state().status, PrintStatus::open);
    }
}

TEST_F(FilePrintBlocTest, PricesOptionRecountsTheGridAndTheOthersOnlyChangeTheFlags)
{
    apartment();
    FilePrintBloc bloc(services());
    load(bloc, u"p-1"_s);
    // Copied as a number before the options change, to compare with afterwards.
    const std::size_t cards = bloc.state().cards.size();

    bloc.add(PrintSettingsChanged{.showPrices = false});
    // Both price inputs leave the grid and three remain. That still needs one further row, as two
    // fit into the first.
    EXPECT_EQ(keysOf(bloc.state().detailInputs), (QStringList{u"home"_s, u"room"_s, u"build_year"_s}));
    EXPECT_EQ(bloc.state().detailCount, 3);
    EXPECT_EQ(bloc.state().detailRowCount, 1);

    // Turning prices on again has to bring both inputs back to their old places without a new
    // load, while the other four options are switched off in the same event.
    bloc.add(PrintSettingsChanged{.showDescription = false, .showOwnerInfo = false, .showPrices = true,
                                  .showAddress = false, .showContactInfo = false});
    const FilePrintState &state = bloc.state();
    EXPECT_EQ(keysOf(state.detailInputs), (QStringList{u"home"_s, u"price_1"_s, u"room"_s, u"price_2"_s, u"build_year"_s}));
    EXPECT_FALSE(state.showDescription || state.showOwnerInfo || state.showAddress || state.showContactInfo);
    EXPECT_TRUE(state.showPrices);
    // The cards are left alone: hiding the description or the address is up to the layout, which
    // reads the flags.
    EXPECT_EQ(state.cards.size(), cards);
    EXPECT_EQ(state.status, PrintStatus::normal);
}
