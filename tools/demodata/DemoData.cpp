/*
 * Builds a shop's demo data in memory from a seed and a reference day, then writes it as SQL
 * inserts inside one transaction. The constructor runs the generating steps in a fixed order,
 * because later ones read what earlier ones stored: products and tables lead to standing prices,
 * orders lead to dated and duplicate prices, and dated prices lead to item prices. Bulk orders
 * come last and are appended to the same order and item lists. Items refer to their order by
 * index, and money, quantities and surcharges stay scaled integers until they are written.
 */
#include "DemoData.h"

#include "SplitMix64.h"
#include "SqlInsertWriter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <stdexcept>

namespace Sobrela {

namespace {

// Each stage draws from its own stream, so the bulk items never shift the normal data.
enum Stage : std::uint64_t {
    ProductStage = 1,
    CustomerStage,
    StandingPriceStage,
    OrderStage,
    DatedPriceStage,
    ItemPriceStage,
    BulkStage,
};

// Normal orders and dated prices fall 0 to 89 days before today.
constexpr long kHistoryDays = 90;
// The window is 0 to 29 days back. Bulk orders are dated inside it, and the forced orphan and
// duplicate cases are looked for inside it.
constexpr long kRecentDays = 30;
constexpr std::int64_t kFirstOrderNumber = 100001;
constexpr int kOrphanTable = 9; // price rows survive, the register row is gone
constexpr int kOrphanForm = 99;

std::string money(std::int64_t cents)
{
    char buffer[32];
    // The sign is printed separately because -50 / 100 is 0 and would lose it; -50 comes out as
    // -0.50 and 5 as 0.05.
    const char *sign = cents < 0 ? "-" : "";
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    std::snprintf(
        buffer, sizeof buffer, "%s%" PRId64 ".%02" PRId64, sign, magnitude / 100, magnitude % 100);
    return buffer;
}

std::string quantity(std::int64_t milli)
{
    // Expects a non-negative amount in thousandths, so 1250 becomes 1.250.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ".%03" PRId64, milli / 1000, milli % 1000);
    return buffer;
}

std::string percentage(std::int64_t tenThousandths)
{
    // Surcharges are held in ten-thousandths of a percent: 12500 becomes 1.2500, which is 1.25
    // percent. Negative values would not format correctly, and the register holds none.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ".%04" PRId64, tenThousandths / 10000,
        tenThousandths % 10000);
    return buffer;
}

std::string integer(std::int64_t value)
{
    return std::to_string(value);
}

std::string date(long day)
{
    return "'" + CivilDate(day).iso() + "'";
}

std::string flag(char c)
{
    // Adds quotes without escaping, so c must not itself be a quote or a backslash.
    return std::string("'") + c + "'";
}

// num / den rounded to the nearest integer, an exact half to the even one; num >= 0.
std::int64_t divideHalfEven(std::int64_t num, std::int64_t den)
{
    std::int64_t q = num / den;
    // Comparing twice the remainder with den avoids fractions. 5 / 2 has an exact half and an even
    // quotient, so it stays 2, while 7 / 2 goes from 3 to 4.
    const std::int64_t twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && q % 2 != 0))
        ++q;
    return q;
}

std::int64_t scalePermille(std::int64_t cents, std::int64_t permille)
{
    // Adding 500 rounds an exact half up for non-negative input: 5 cents at 900 permille is 4.5
    // and gives 5. This differs from divideHalfEven, which would give 4.
    return (cents * permille + 500) / 1000;
}

// Shop prices tend to end in ,90.
std::int64_t shelfPrice(
    SplitMix64 &rng, std::int64_t lo, std::int64_t hi, std::int64_t permille = 1000)
{
    // The size factor is applied before the ending is set, so a scaled price can still end in 90.
    // For example 1290 at 1300 permille is 1677, which becomes 1690 when the 60 percent draw hits.
    std::int64_t cents = scalePermille(rng.between(lo, hi), permille);
    if (rng.percent(60))
        cents = cents / 100 * 100 + 90;
    return cents;
}

long workday(SplitMix64 &rng, long today, long span)
{
    // Sundays are drawn again, but the eleventh draw is accepted whatever it is. That bound ends
    // the loop even when the span holds nothing but a Sunday, so a Sunday order is rare rather
    // than impossible.
    for (int attempt = 0;; ++attempt) {
        const long day = today - static_cast<long>(rng.below(span));
        if (CivilDate(day).weekday() != 0 || attempt >= 10)
            return day;
    }
}

// The list must not be empty. The result refers into values, so it is valid only as long as that
// list lives and is not changed.
template <typename T> const T &pick(SplitMix64 &rng, const std::vector<T> &values)
{
    return values[static_cast<std::size_t>(rng.below(static_cast<std::int64_t>(values.size())))];
}

// Returns thousandths of a unit. Of 100 draws about 72 give 1 to 12 whole units with small counts
// favoured, 10 give a box size and 18 give an entry of the fractions list.
std::int64_t itemQuantity(SplitMix64 &rng)
{
    static const std::vector<int> unitWeights = { 20, 16, 13, 11, 9, 8, 5, 5, 4, 3, 3, 3 };
    static const std::vector<std::int64_t> boxes = { 12, 24, 36, 48, 60, 120 };
    static const std::vector<std::int64_t> fractions
        = { 125, 250, 333, 500, 750, 1250, 1500, 2500, 2750, 3750 };
    const auto r = rng.below(100);
    if (r < 72)
        return 1000 * static_cast<std::int64_t>(1 + rng.weighted(unitWeights));
    if (r < 82)
        return 1000 * pick(rng, boxes);
    return pick(rng, fractions);
}

// Recipe for generated products: a description joins one kind, one variant and one size label. The
// size factor is in permille, share is the weight for choosing the group, and professionalChance
// is a percentage.
struct ProductGroup
{
    std::vector<std::string> kinds;
    std::vector<std::string> variants;
    std::vector<std::pair<std::string, std::int64_t>> sizes; // label, price relative to base
    std::int64_t loCents;
    std::int64_t hiCents;
    int share;
    int professionalChance;
};

// A product that is in the list on every run, with only its price drawn between the two bounds.
struct FixedProduct
{
    const char *description;
    std::int64_t loCents;
    std::int64_t hiCents;
};

} // namespace

DemoData::DemoData(const Options &options)
    : m_options(options)
{
    makeStaff();
    makeProducts();
    makeCustomers();
    makeRegisters();
    makeStandingPrices();
    makeOrders();
    // Has to follow makeOrders, including its orphan step, because promotions are keyed by the
    // table and day that the orders ended up with.
    makeDatedPrices();
    makeDuplicates();
    // Prices the normal items in one pass. It must come before makeBulk, which prices its own
    // items as it adds them; in the other order the bulk items would be priced twice and the item
    // price stream would run on over them.
    priceItems();
    makeBulk();
}

// The last number in a row is orderWeight, the relative chance of being given an order. The
// weights add up to 100, so they can be read as percentages.
void DemoData::makeStaff()
{
    // Adriano sorts first but earns no commission, so the first salesperson offered is Ana,
    // who sells most. Renata earns commission and has sold nothing.
    m_staff = {
        { 1, "João Pedro Almeida", 'S', 18 },
        { 2, "Maria da Conceição Lima", 'S', 15 },
        { 3, "Ana Beatriz Souza", 'S', 28 },
        { 4, "Fernanda Gonçalves", 'S', 13 },
        { 5, "Carlos Eduardo Ribeiro", 'S', 14 },
        { 6, "Luís Henrique Araújo", 'N', 2 },
        { 7, "Adriano Teixeira", 'N', 2 },
        { 8, "Patrícia Simões", 'S', 8 },
        { 9, "Renata Câmara", 'S', 0 },
    };
    // Must stay the code of the salesperson described above, since the orphan references and
    // duplicate prices are placed on this person's sales.
    m_primaryStaff = 3;
}

void DemoData::makeProducts()
{
    // After the sizes come the low and high base price in cents, the share and the professional
    // chance. A 1290 shampoo in the 5L size, at 6000 permille, costs 7740 before the ending is
    // adjusted.
    static const std::vector<ProductGroup> groups = {
        { { "SHAMPOO", "CONDICIONADOR", "MÁSCARA CAPILAR", "LEAVE-IN", "CREME DE PENTEAR",
              "ÓLEO CAPILAR", "AMPOLA DE TRATAMENTO" },
            { "HIDRATAÇÃO INTENSA", "ANTIRRESÍDUO", "CACHOS DEFINIDOS", "LISO ABSOLUTO",
                "RECONSTRUÇÃO", "NUTRIÇÃO PROFUNDA", "MATIZADOR", "ANTIQUEDA", "CABELOS OLEOSOS",
                "BRILHO E MACIEZ", "ARGAN", "COCO", "QUERATINA", "PÓS-QUÍMICA", "BABOSA" },
            { { "250ML", 800 }, { "300ML", 900 }, { "500ML", 1300 }, { "1L", 2000 },
                { "5L", 6000 } },
            1290, 3990, 45, 20 },
        { { "TINTURA CREME", "COLORAÇÃO PERMANENTE", "TONALIZANTE" },
            { "PRETO 1.0", "CASTANHO ESCURO 3.0", "CASTANHO MÉDIO 4.0", "CASTANHO CLARO 5.0",
                "LOURO ESCURO 6.0", "LOURO CLARO 8.0", "LOURO CLARÍSSIMO 9.0", "RUIVO INTENSO 7.44",
                "MARSALA 5.62", "CHOCOLATE 6.7", "LOURO PÉROLA 10.21" },
            { { "50G", 1000 }, { "60G", 1100 } }, 990, 3490, 15, 0 },
        { { "ESMALTE CREMOSO", "ESMALTE CINTILANTE", "ESMALTE EM GEL" },
            { "VERMELHO PAIXÃO", "NUDE", "ROSA CHÁ", "BRANCO NUVEM", "VINHO", "CARAMELO", "LILÁS",
                "AZUL CÉU", "PRETO ÔNIX", "CORAL", "CEREJA", "BEGE", "FÚCSIA", "DOURADO" },
            { { "8ML", 1000 }, { "10ML", 1150 } }, 350, 1290, 17, 0 },
        { { "HIDRATANTE CORPORAL", "CREME PARA AS MÃOS", "SABONETE LÍQUIDO", "ÓLEO DE MASSAGEM",
              "ESFOLIANTE CORPORAL", "LOÇÃO PÓS-DEPILAÇÃO" },
            { "ERVA-DOCE", "CAMOMILA", "KARITÉ", "AMÊNDOAS", "LAVANDA", "MARACUJÁ", "AÇAÍ",
                "ALGODÃO", "ALOE VERA", "CANELA" },
            { { "200ML", 800 }, { "400ML", 1200 }, { "1L", 2200 } }, 890, 2990, 23, 10 },
    };
    static const std::vector<FixedProduct> fixed = {
        { "ÁGUA OXIGENADA CREMOSA 10 VOL 900ML", 890, 1490 },
        { "ÁGUA OXIGENADA CREMOSA 20 VOL 900ML", 890, 1490 },
        { "ÁGUA OXIGENADA CREMOSA 30 VOL 900ML", 890, 1490 },
        { "ÁGUA OXIGENADA CREMOSA 40 VOL 900ML", 890, 1490 },
        { "DESCOLORANTE EM PÓ AZUL 500G", 3990, 6990 },
        { "REMOVEDOR DE ESMALTE SEM ACETONA 100ML", 390, 790 },
        { "BASE FORTALECEDORA 8ML", 450, 990 },
        { "ÓLEO SECANTE 10ML", 490, 990 },
        { "AMOLECEDOR DE CUTÍCULAS 100ML", 590, 1190 },
        { "LIXA DE UNHA 100/180 CX 12UN", 690, 1290 },
        { "ALICATE DE CUTÍCULA AÇO INOX", 2990, 5990 },
        { "ESPÁTULA DE CUTÍCULA AÇO INOX", 990, 1990 },
        { "TOALHA DESCARTÁVEL PCT 50UN", 1490, 2490 },
        { "LUVA DE PROCEDIMENTO NITRÍLICA M CX 100UN", 2990, 4990 },
        { "ALGODÃO EM DISCO PCT 100UN", 490, 990 },
        { "ESCOVA RAQUETE", 1990, 3990 },
        { "ESCOVA TÉRMICA 32MM", 2490, 4990 },
        { "PENTE FINO DE CARBONO", 590, 1290 },
        { "TOUCA DESCARTÁVEL PCT 100UN", 1290, 2290 },
        { "CAPA DE CORTE IMPERMEÁVEL", 2990, 5990 },
        { "BORRIFADOR 300ML", 690, 1490 },
        { "SECADOR PROFISSIONAL 2100W 220V", 18990, 34990 },
        { "PRANCHA DE CERÂMICA BIVOLT", 12990, 24990 },
        { "CERA DEPILATÓRIA QUENTE 1KG", 2990, 4990 },
        { "PALITO DE LARANJEIRA PCT 100UN", 390, 890 },
        { "PAPEL ALUMÍNIO PARA MECHAS 30CM", 1990, 3490 },
        { "PINCEL PARA TINTURA", 290, 790 },
        { "TIGELA PARA TINTURA", 390, 990 },
        { "GRAMPO DE CABELO CX 500G", 1490, 2990 },
        { "KIT ESCOVA PROGRESSIVA ORGÂNICA 2X1L PASSO 1 E PASSO 2 LINHA PROFISSIONAL", 14990,
            29990 },
    };
    constexpr std::size_t productCount = 300;

    SplitMix64 rng = SplitMix64::forStage(m_options.seed, ProductStage);
    std::vector<std::pair<std::string, std::int64_t>> drafts;
    std::set<std::string> used;
    for (const FixedProduct &f : fixed) {
        drafts.emplace_back(f.description, shelfPrice(rng, f.loCents, f.hiCents));
        used.insert(f.description);
    }
    std::vector<int> shares;
    for (const ProductGroup &g : groups)
        shares.push_back(g.share);
    // The 30 fixed products are already in drafts, so this adds 270 more. A description seen
    // before is dropped and drawn again, which means the groups must offer enough distinct
    // combinations for the loop to end.
    while (drafts.size() < productCount) {
        const ProductGroup &g = groups[rng.weighted(shares)];
        const auto &size = pick(rng, g.sizes);
        std::string description
            = pick(rng, g.kinds) + " " + pick(rng, g.variants) + " " + size.first;
        if (rng.percent(g.professionalChance))
            description += " LINHA PROFISSIONAL";
        if (!used.insert(description).second)
            continue;
        drafts.emplace_back(description, shelfPrice(rng, g.loCents, g.hiCents, size.second));
    }
    // A Fisher-Yates shuffle. The bound i + 1 lets an entry stay where it is. Without the shuffle
    // the fixed products would hold the codes 1001 to 1030 in a block.
    for (std::size_t i = drafts.size() - 1; i > 0; --i)
        std::swap(drafts[i],
            drafts[static_cast<std::size_t>(rng.below(static_cast<std::int64_t>(i) + 1))]);

    for (std::size_t i = 0; i < drafts.size(); ++i) {
        const int code = 1001 + static_cast<int>(i);
        // The size is read before the push, so it is the position the new product is about to
        // take. product() relies on this index.
        m_productIndex[code] = m_products.size();
        m_products.push_back({ code, drafts[i].first, drafts[i].second });
    }
}

void DemoData::makeCustomers()
{
    static const std::vector<std::string> salonKinds
        = { "Salão", "Studio", "Espaço", "Instituto de Beleza", "Barbearia", "Clínica de Estética",
              "Esmalteria", "Ateliê", "Centro de Beleza" };
    static const std::vector<std::string> salonNames = { "Bela Vista", "Cabelo & Arte", "Charme",
        "Glamour", "Raízes", "Encanto", "Vaidade", "Maria Bonita", "Dona Flor", "Estrela",
        "São Jorge", "Ipê Amarelo", "Água Viva", "Beija-Flor", "Jardim", "Pérola Negra",
        "Três Marias", "Lírio do Vale", "Sol Nascente", "D'Ávila", "Conceição", "Bem-Me-Quer" };
    static const std::vector<std::string> companySuffixes
        = { "", "", " Ltda", " ME", " EIRELI", " Ltda ME" };
    static const std::vector<std::string> firstNames
        = { "Maria", "Ana", "Francisca", "Antônia", "Adriana", "Juliana", "Márcia", "Fernanda",
              "Patrícia", "Aline", "Sandra", "Camila", "José", "Antônio", "Paulo", "Cláudia",
              "Simone", "Luciana", "Vânia", "Cíntia", "Bia", "Débora", "Rosângela", "Sebastião" };
    static const std::vector<std::string> middleNames
        = { "Aparecida", "de Fátima", "Cristina", "das Graças", "Helena", "Luiz" };
    static const std::vector<std::string> lastNames
        = { "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira",
              "Lima", "Gomes", "Ribeiro", "Carvalho", "Araújo", "Conceição", "Magalhães", "Brandão",
              "Nóbrega", "Gonçalves", "Assunção", "Castro" };
    constexpr std::size_t customerCount = 200;

    SplitMix64 rng = SplitMix64::forStage(m_options.seed, CustomerStage);
    std::set<std::string> used;
    std::vector<std::string> names;
    names.push_back("Instituto de Beleza e Estética Nossa Senhora da Conceição Aparecida "
                    "Comércio de Cosméticos Ltda");
    used.insert(names.back());
    // Repeated names are thrown away and drawn again, so names holds 200 different entries when
    // the loop ends.
    while (names.size() < customerCount) {
        std::string name;
        if (rng.percent(45)) {
            name = pick(rng, salonKinds) + " " + pick(rng, salonNames) + pick(rng, companySuffixes);
        } else {
            name = pick(rng, firstNames);
            if (rng.percent(35))
                name += " " + pick(rng, middleNames);
            name += " " + pick(rng, lastNames);
            if (rng.percent(40))
                name += " " + pick(rng, lastNames);
        }
        if (used.insert(name).second)
            names.push_back(name);
    }
    // The long name should not always be the first customer.
    std::swap(names[0], names[7]);

    // With 200 names the condition picks i = 17, 58, 99, 140 and 181. The first of these gets
    // 4300000017, above the unsigned 32-bit limit of 4294967295. The other customers get i + 1, so
    // the codes have gaps but do not collide.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A few codes beyond 32 bits, as systems that key customers by document numbers have.
        const std::int64_t code = i % 41 == 17 ? 4300000000LL + static_cast<std::int64_t>(i)
                                               : static_cast<std::int64_t>(i) + 1;
        m_customers.push_back({ code, names[i] });
    }
}

// Fills the price tables and payment forms. For a table the numbers after the name are padrao, the
// price level in permille of the product price, and the order weight; for a form they are the
// surcharge and the order weight. The orphan rows have registered set to false: they can be drawn
// for orders, yet writeRegisters leaves them out. Tables 3 and 4, with padrao 0 and NULL, exercise
// the rule that the product's own price applies.
void DemoData::makeRegisters()
{
    m_tables = {
        { 0, "GERAL", 1, 1000, 15, true },
        { 1, "VAREJO", 1, 1080, 33, true },
        { 2, "ATACADO", 1, 900, 20, true },
        { 3, "PROMOÇÃO", 0, 850, 8, true },
        { 4, "SALÕES PARCEIROS", std::nullopt, 940, 10, true },
        { 5, "DISTRIBUIDOR", 2, 820, 12, true },
        { kOrphanTable, "", 1, 1050, 2, false },
    };
    m_forms = {
        { 1, "À VISTA", 0, 22, true },
        { 2, "BOLETO 28 DIAS", 12500, 18, true },
        { 3, "BOLETO 28/56 DIAS", 25000, 15, true },
        { 4, "CARTÃO CRÉDITO 3X", 75000, 12, true },
        { 5, "CHEQUE PRÉ 30/60/90 DIAS", 50000, 6, true },
        { 6, "PIX", std::nullopt, 12, true },
        { 7, "CARTÃO DÉBITO", 7500, 8, true },
        { 8, "CARTÃO CRÉDITO PARCELADO 10X", 99000, 3, true },
        { kOrphanForm, "", std::nullopt, 2, false },
    };
}

void DemoData::makeStandingPrices()
{
    SplitMix64 rng = SplitMix64::forStage(m_options.seed, StandingPriceStage);
    for (const PriceTable &table : m_tables) {
        for (const Product &p : m_products) {
            // A few products are left out of each table, so that orders also meet pairs without a
            // standing price.
            if (!rng.percent(table.code == 0 ? 98 : 96))
                continue;
            // Prices vary by up to 3 percent around the table level. A product of 2000 cents in
            // table 2 is 1800 at 900 permille, and noise of 970 makes it 1746. The floor of 1
            // keeps a price from rounding to zero.
            const std::int64_t noise = rng.between(970, 1030);
            const std::int64_t cents = std::max<std::int64_t>(
                1, scalePermille(scalePermille(p.cents, table.permille), noise));
            // The same price is stored for three uses: m_tablePrices is written out, m_standing
            // answers lookups by table and product, and m_productsInTable gives makeBulk its
            // choices. They must be kept in step.
            m_tablePrices.push_back({ table.code, p.code, cents });
            m_standing.emplace(std::make_pair(table.code, p.code), cents);
            m_productsInTable[table.code].push_back(p.code);
        }
    }
}

// Draws the size of each order first, then the days, then the orders with their items. Prices are
// not set here, because dated prices do not exist yet.
void DemoData::makeOrders()
{
    static const std::vector<int> itemsPerOrder = { 18, 18, 16, 13, 10, 8, 6, 5, 3, 3 };
    static const std::vector<char> types = { 'P', 'V', 'T', 'B', 'O', 'X' };
    static const std::vector<int> typeWeights = { 55, 30, 4, 4, 4, 3 };

    SplitMix64 rng = SplitMix64::forStage(m_options.seed, OrderStage);
    const long today = m_options.today.days();

    std::vector<long> counts;
    for (long left = m_options.items; left > 0;) {
        // The last order is cut to what is left, so the counts add up to the requested number of
        // items. With zero items no order is made.
        const long count = std::min<long>(left, 1 + static_cast<long>(rng.weighted(itemsPerOrder)));
        counts.push_back(count);
        left -= count;
    }
    std::vector<long> days;
    for (std::size_t i = 0; i < counts.size(); ++i)
        days.push_back(workday(rng, today, kHistoryDays));
    // Sorting the days before numbering makes order numbers rise with the date.
    // forceOrphanReferences also depends on this, as it walks from the oldest order on.
    std::sort(days.begin(), days.end());

    std::vector<int> staffWeights;
    for (const Staff &s : m_staff)
        staffWeights.push_back(s.orderWeight);
    std::vector<int> tableWeights;
    for (const PriceTable &t : m_tables)
        tableWeights.push_back(t.orderWeight);
    std::vector<int> formWeights;
    for (const PaymentForm &f : m_forms)
        formWeights.push_back(f.orderWeight);

    std::int64_t nextItem = 1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        Order order;
        order.number = kFirstOrderNumber + static_cast<std::int64_t>(i);
        order.day = days[i];
        // Regular customers buy more often.
        const auto customers = static_cast<std::int64_t>(m_customers.size());
        // Half the orders draw from the first 40 customers and the other half from all 200, so
        // those 40 receive about 60 percent of the orders.
        const std::int64_t regulars = std::min<std::int64_t>(40, customers);
        const std::int64_t customer = rng.below(rng.percent(50) ? regulars : customers);
        order.customer = m_customers[static_cast<std::size_t>(customer)].code;
        order.staff = m_staff[rng.weighted(staffWeights)].code;
        order.table = m_tables[rng.weighted(tableWeights)].code;
        order.form = m_forms[rng.weighted(formWeights)].code;
        order.statistics = rng.percent(90) ? 'S' : 'N';
        order.type = types[rng.weighted(typeWeights)];
        // Orders more than a week old are mostly invoiced, newer ones less often. The invoice
        // follows 0 to 3 days after the order and is capped at today, so it is not in the future.
        const bool old = today - order.day > 7;
        if (rng.percent(old ? 90 : 40))
            order.invoiced = std::min(today, order.day + static_cast<long>(rng.below(4)));
        m_orders.push_back(order);

        for (long k = 0; k < counts[i]; ++k) {
            Item item;
            item.code = nextItem++;
            // Taken after the push, so it points at the order just added. An index stays valid
            // while m_orders grows, where a pointer could be left dangling by a reallocation.
            item.order = m_orders.size() - 1;
            item.product = pick(rng, m_products).code;
            item.staff = order.staff;
            if (rng.percent(7)) {
                // Sold by a colleague on this order.
                std::vector<int> others;
                // A weight of 0 rules out the order's own salesperson and staff without
                // commission. The list keeps a place for them so that the drawn index still
                // matches m_staff.
                for (const Staff &s : m_staff)
                    others.push_back(
                        s.code == order.staff || s.commission != 'S' ? 0 : s.orderWeight);
                item.staff = m_staff[rng.weighted(others)].code;
            }
            item.qtMilli = itemQuantity(rng);
            m_items.push_back(item);
        }
    }
    // Runs once the orders are complete and before anything is priced, because a changed table or
    // form changes the correct price.
    forceOrphanReferences();
}

// Make sure the first salesperson's recent list shows an order without a price-table
// register row and one without a payment-form register row.
void DemoData::forceOrphanReferences()
{
    const long today = m_options.today.days();
    int found = 0;
    for (Order &order : m_orders) {
        // Skips orders that would not count for the list: another salesperson, an excluded type or
        // statistics flag, or an age of 30 days or more.
        if (order.staff != m_primaryStaff || !qualifies(order) || today - order.day >= kRecentDays)
            continue;
        // The first match loses its table and the second its form, so the two cases fall on
        // different orders. With fewer matches, fewer cases are made.
        if (found == 0)
            order.table = kOrphanTable;
        else if (found == 1)
            order.form = kOrphanForm;
        else
            break;
        ++found;
    }
}

void DemoData::makeDatedPrices()
{
    SplitMix64 rng = SplitMix64::forStage(m_options.seed, DatedPriceStage);
    const long today = m_options.today.days();
    // Takes 90 to 106 percent of the standing price. The product's own price stands in where the
    // table does not list the product, so a dated price can exist without a standing one.
    auto datedPrice = [&](int table, int productCode) {
        const auto standing = m_standing.find({ table, productCode });
        const std::int64_t base
            = standing != m_standing.end() ? standing->second : product(productCode).cents;
        return std::max<std::int64_t>(1, scalePermille(base, rng.between(900, 1060)));
    };

    // These are the registered table codes, without the orphan table. Any change to them in
    // makeRegisters has to be repeated here.
    static const std::vector<int> tables = { 0, 1, 2, 3, 4, 5 };
    static const std::vector<int> tableWeights = { 35, 25, 15, 5, 5, 15 };
    for (int i = 0; i < 150; ++i) {
        const int table = tables[rng.weighted(tableWeights)];
        const int productCode = pick(rng, m_products).code;
        const long day = today - static_cast<long>(rng.below(kHistoryDays));
        // emplace keeps the entry that is already there, so the first price for a table, product
        // and day wins. The arguments are worked out either way, so the random stream moves on
        // even for a repeated key.
        m_dated.emplace(DatedKey { table, productCode, day }, datedPrice(table, productCode));
    }
    // Promotions on days that were actually sold, so the correction finds them.
    for (const Item &item : m_items) {
        const Order &order = m_orders[item.order];
        // The chance is drawn before the table is checked, so orphan orders use up the same draw
        // as others but get no price under their own table.
        if (rng.percent(3) && registeredTable(order.table))
            m_dated.emplace(DatedKey { order.table, item.product, order.day },
                datedPrice(order.table, item.product));
        // A dated price in table 0 applies to items from other tables too, as the second choice in
        // correctTablePrice, and this gives that path some matches.
        if (rng.percent(2))
            m_dated.emplace(DatedKey { 0, item.product, order.day }, datedPrice(0, item.product));
    }
}

// Two (table, product) pairs get a second price row, both sold by the first salesperson in
// the last 30 days: one row repeats the price, the other differs.
void DemoData::makeDuplicates()
{
    const long today = m_options.today.days();
    // Remembers the pairs already used, so that the two duplicates concern different pairs even if
    // one product was sold several times.
    std::set<std::pair<int, int>> chosen;
    for (const Item &item : m_items) {
        if (chosen.size() == 2)
            break;
        const Order &order = m_orders[item.order];
        const PriceTable *table = registeredTable(order.table);
        // Tables with padrao 0 or NULL are passed over because the correction ignores their
        // prices, and a second row there would make no difference to it.
        if (item.staff != m_primaryStaff || !qualifies(order) || today - order.day >= kRecentDays
            || !table || !table->padrao || *table->padrao == 0)
            continue;
        const auto standing = m_standing.find({ order.table, item.product });
        if (standing == m_standing.end() || !chosen.insert(standing->first).second)
            continue;
        // The size is read after the insert, so 1 means the first pair, which repeats its price.
        // The second is raised by 10 percent: 1746 becomes 1921.
        const std::int64_t cents
            = chosen.size() == 1 ? standing->second : scalePermille(standing->second, 1100);
        // The extra row is kept out of m_standing, so correctTablePrice goes on using the first
        // price of the pair.
        m_duplicatePrices.push_back({ order.table, item.product, cents });
    }
}

void DemoData::priceItems()
{
    SplitMix64 rng = SplitMix64::forStage(m_options.seed, ItemPriceStage);
    for (Item &item : m_items)
        priceItem(rng, item);
}

// Sets the charged unit price and the recorded table price. The item's order must already be in
// m_orders. The caller passes its own stream, which keeps bulk pricing apart from normal pricing.
void DemoData::priceItem(SplitMix64 &rng, Item &item) const
{
    const Order &order = m_orders[item.order];
    const std::int64_t correct = correctTablePrice(order, item.product);
    // A correct price of 0 means that no price was found; the product's own price then serves as
    // the base, so the item is still sold at a plausible amount.
    const std::int64_t base = correct > 0 ? correct : product(item.product).cents;

    const auto unitDraw = rng.below(100);
    // About 20 percent are sold at the base price, 50 percent at up to 25 percent more and 30
    // percent at a discount of up to 15 percent.
    if (unitDraw < 20)
        item.unitCents = base;
    else if (unitDraw < 70)
        item.unitCents = scalePermille(base, rng.between(1000, 1250));
    else
        item.unitCents = scalePermille(base, rng.between(850, 999));
    item.unitCents = std::max<std::int64_t>(1, item.unitCents);

    const auto tableDraw = rng.below(100);
    // About 70 percent record the correct table price, 10 percent record 0, 8 percent record NULL
    // and the remaining 12 percent a wrong value. This gives the correction each kind of input.
    if (tableDraw < 70) {
        item.tableCents = correct;
    } else if (tableDraw < 80) {
        item.tableCents = 0;
    } else if (tableDraw < 88) {
        item.tableCents.reset();
    } else {
        // Typed wrong, or recorded before the surcharge or the dated price applied.
        const auto standing = m_standing.find({ order.table, item.product });
        std::int64_t wrong = 0;
        switch (rng.below(3)) {
        case 0:
            wrong = scalePermille(base, rng.between(700, 1300));
            break;
        case 1:
            wrong = standing != m_standing.end() ? standing->second : base + 10;
            break;
        default:
            wrong = base + (rng.percent(50) ? 1 : -1) * rng.between(1, 50);
        }
        // A drawn value can happen to match the correct one, for example a standing price with no
        // surcharge, and is then moved by 7 cents so that it counts as wrong.
        if (wrong == correct)
            wrong += 7;
        item.tableCents = std::max<std::int64_t>(1, wrong);
    }
}

// Adds many recent orders for one salesperson, numbered after the normal ones. Using a stream of
// its own and running last, it leaves the normal data as it was.
void DemoData::makeBulk()
{
    if (m_options.bulkItems <= 0)
        return;
    SplitMix64 rng = SplitMix64::forStage(m_options.seed, BulkStage);
    const long today = m_options.today.days();

    // Only registered tables with price rows, and no duplicated pair, so every bulk item is
    // listed exactly once by the item search.
    std::vector<int> tableCodes;
    std::vector<int> tableWeights;
    std::map<int, std::vector<int>> products;
    for (const PriceTable &t : m_tables) {
        if (!t.registered)
            continue;
        // Reads the list that makeStandingPrices built, so a bulk item always has a standing price
        // in its order's table.
        for (int code : m_productsInTable[t.code]) {
            const bool duplicated = std::any_of(m_duplicatePrices.begin(), m_duplicatePrices.end(),
                [&](const TablePrice &d) { return d.table == t.code && d.product == code; });
            if (!duplicated)
                products[t.code].push_back(code);
        }
        // tableCodes and tableWeights grow together and must stay parallel. Tables without usable
        // products are left out, which keeps the later pick from meeting an empty list.
        if (!products[t.code].empty()) {
            tableCodes.push_back(t.code);
            tableWeights.push_back(t.orderWeight);
        }
    }
    std::vector<int> formWeights;
    // Unregistered forms get weight 0 instead of being dropped, because the drawn index is used
    // directly on m_forms.
    for (const PaymentForm &f : m_forms)
        formWeights.push_back(f.registered ? f.orderWeight : 0);

    std::vector<long> counts;
    for (long left = m_options.bulkItems; left > 0;) {
        const long count = std::min<long>(left, rng.between(1, 20));
        counts.push_back(count);
        left -= count;
    }
    std::vector<long> days;
    for (std::size_t i = 0; i < counts.size(); ++i)
        days.push_back(workday(rng, today, kRecentDays));
    std::sort(days.begin(), days.end());

    // Numbering continues from the last normal order and item, or starts afresh if there are none.
    // The days start again within the last 30, so across this boundary a higher number may have an
    // earlier date.
    std::int64_t nextOrder = m_orders.empty() ? kFirstOrderNumber : m_orders.back().number + 1;
    std::int64_t nextItem = m_items.empty() ? 1 : m_items.back().code + 1;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        Order order;
        order.number = nextOrder++;
        order.day = days[i];
        order.customer = pick(rng, m_customers).code;
        order.staff = m_options.bulkSalesperson;
        order.table = tableCodes[rng.weighted(tableWeights)];
        order.form = m_forms[rng.weighted(formWeights)].code;
        // Together with type P or V this makes every bulk order pass qualifies.
        order.statistics = 'S';
        order.type = rng.percent(65) ? 'P' : 'V';
        if (rng.percent(today - order.day > 7 ? 90 : 40))
            order.invoiced = std::min(today, order.day + static_cast<long>(rng.below(4)));
        // The order has to be stored before its items are priced, since priceItem looks it up
        // through item.order.
        m_orders.push_back(order);

        const std::vector<int> &choices = products[order.table];
        for (long k = 0; k < counts[i]; ++k) {
            Item item;
            item.code = nextItem++;
            item.order = m_orders.size() - 1;
            item.product = pick(rng, choices);
            item.staff = m_options.bulkSalesperson;
            item.qtMilli = itemQuantity(rng);
            priceItem(rng, item);
            m_items.push_back(item);
        }
    }
}

// Tells whether an order counts for the sales lists. Of the six types makeOrders draws, P and V
// pass, provided the statistics flag is S.
bool DemoData::qualifies(const Order &order) const
{
    return order.statistics == 'S' && order.type != 'T' && order.type != 'B' && order.type != 'O'
        && order.type != 'X';
}

// Returns null for the orphan table even though m_tables contains it, which is how callers treat
// its register row as gone. The pointer refers into m_tables.
const DemoData::PriceTable *DemoData::registeredTable(int code) const
{
    for (const PriceTable &t : m_tables) {
        if (t.code == code && t.registered)
            return &t;
    }
    return nullptr;
}

// Both lookups use at, so an unknown code throws std::out_of_range instead of creating an entry.
const DemoData::Product &DemoData::product(int code) const
{
    return m_products.at(m_productIndex.at(code));
}

// The table price the correction computes for an item: the dated price of the order's
// table, else the dated price of table 0, else the standing price; a table whose padrao is
// 0 or NULL gives the product's own price instead; then the surcharge, rounded to cents.
std::int64_t DemoData::correctTablePrice(const Order &order, int productCode) const
{
    auto ownPrices = [](const PriceTable *t) { return t->padrao && *t->padrao != 0; };
    const std::int64_t productCents = product(productCode).cents;
    const PriceTable *table = registeredTable(order.table);
    const PriceTable *general = registeredTable(0);

    // Stays empty until a step finds a price, so that finding none is different from finding a
    // price of 0. Later steps run only while it is empty.
    std::optional<std::int64_t> price;
    if (table) {
        const auto dated = m_dated.find({ order.table, productCode, order.day });
        if (dated != m_dated.end())
            price = ownPrices(table) ? dated->second : productCents;
    }
    // An order with the orphan table skips the first and third steps, so this is its one chance of
    // a price. Without a dated entry in table 0 its result is 0.
    if (!price && general) {
        const auto dated = m_dated.find({ 0, productCode, order.day });
        if (dated != m_dated.end())
            price = ownPrices(general) ? dated->second : productCents;
    }
    if (!price && table) {
        const auto standing = m_standing.find({ order.table, productCode });
        if (standing != m_standing.end())
            price = ownPrices(table) ? standing->second : productCents;
    }

    // Remains 0 when the form is unregistered or its surcharge is NULL.
    std::int64_t surcharge = 0;
    for (const PaymentForm &f : m_forms) {
        if (f.code == order.form && f.registered)
            surcharge = f.surcharge.value_or(0);
    }
    // The surcharge is a fraction of 1000000, so 12500 adds 1.25 percent. A price of 1746 gives
    // 1767.825 and rounds to 1768; 200 gives exactly 202.5 and goes to the even 202.
    return divideHalfEven(price.value_or(0) * (1000000 + surcharge), 1000000);
}

void DemoData::writeSql(std::ostream &out) const
{
    out << "-- Sobrela demo data: seed " << m_options.seed << ", today " << m_options.today.iso()
        << ", " << m_options.items << " items";
    if (m_options.bulkItems > 0)
        out << ", " << m_options.bulkItems << " bulk items for salesperson "
            << m_options.bulkSalesperson;
    // The names contain accented letters, so the connection's character set is fixed before any
    // row is sent.
    out << "\nSET NAMES utf8mb4;\nSTART TRANSACTION;\n";
    writeRegisters(out);
    writePrices(out);
    writeOrders(out);
    out << "COMMIT;\n";
}

void DemoData::writeRegisters(std::ostream &out) const
{
    // Each writer is finished before the next one starts, as they share one output stream. The
    // values in a row must follow the order of the column list.
    SqlInsertWriter staff(out, "cadfunc", "codfunc, nome, recebecomissao");
    for (const Staff &s : m_staff)
        staff.addRow(
            integer(s.code) + "," + SqlInsertWriter::text(s.name) + "," + flag(s.commission));
    staff.finish();

    SqlInsertWriter products(out, "cadprod", "codprod, descricao, punit");
    for (const Product &p : m_products)
        products.addRow(
            integer(p.code) + "," + SqlInsertWriter::text(p.description) + "," + money(p.cents));
    products.finish();

    SqlInsertWriter customers(out, "cadcliente", "codcli, cliente");
    for (const Customer &c : m_customers)
        customers.addRow(integer(c.code) + "," + SqlInsertWriter::text(c.name));
    customers.finish();

    SqlInsertWriter tables(out, "cadtabprecos", "codtab, descricao, padrao");
    for (const PriceTable &t : m_tables) {
        // Leaves the orphan table out here, while writePrices still writes its price rows and
        // orders may still name it.
        if (t.registered)
            tables.addRow(integer(t.code) + "," + SqlInsertWriter::text(t.name) + ","
                + (t.padrao ? integer(*t.padrao) : "NULL"));
    }
    tables.finish();

    SqlInsertWriter forms(out, "cadformapagamento", "codforma, descricao, acrescimo");
    for (const PaymentForm &f : m_forms) {
        if (f.registered)
            forms.addRow(integer(f.code) + "," + SqlInsertWriter::text(f.name) + ","
                + (f.surcharge ? percentage(*f.surcharge) : "NULL"));
    }
    forms.finish();
}

void DemoData::writePrices(std::ostream &out) const
{
    SqlInsertWriter standing(out, "tabprecositens", "codtab, codprod, preco");
    for (const TablePrice &p : m_tablePrices)
        standing.addRow(integer(p.table) + "," + integer(p.product) + "," + money(p.cents));
    // These rows repeat a table and product pair from the loop above, so the target table must
    // accept the pair twice.
    for (const TablePrice &p : m_duplicatePrices)
        standing.addRow(integer(p.table) + "," + integer(p.product) + "," + money(p.cents));
    standing.finish();

    SqlInsertWriter dated(out, "variacaopreco", "codtab, codprod, dtpreco, preco");
    for (const auto &[key, cents] : m_dated)
        dated.addRow(integer(std::get<0>(key)) + "," + integer(std::get<1>(key)) + ","
            + date(std::get<2>(key)) + "," + money(cents));
    dated.finish();
}

void DemoData::writeOrders(std::ostream &out) const
{
    SqlInsertWriter orders(out, "pedido",
        "numped, dtpedido, codcli, codtab, codforma, codfunc, estatistica, tipopedido, dtfatura");
    // An order without an invoice date is written with NULL, unquoted, so it is not taken for
    // text.
    for (const Order &o : m_orders)
        orders.addRow(integer(o.number) + "," + date(o.day) + "," + integer(o.customer) + ","
            + integer(o.table) + "," + integer(o.form) + "," + integer(o.staff) + ","
            + flag(o.statistics) + "," + flag(o.type) + ","
            + (o.invoiced ? date(*o.invoiced) : "NULL"));
    orders.finish();

    SqlInsertWriter items(
        out, "pedidoitens", "coditem, numped, codprod, codfunc, qt, punit, ptabela");
    // The stored index is turned into the order number here. An absent table price becomes NULL,
    // which stays distinct from a recorded 0.00.
    for (const Item &i : m_items)
        items.addRow(integer(i.code) + "," + integer(m_orders[i.order].number) + ","
            + integer(i.product) + "," + integer(i.staff) + "," + quantity(i.qtMilli) + ","
            + money(i.unitCents) + "," + (i.tableCents ? money(*i.tableCents) : "NULL"));
    items.finish();
}

} // namespace Sobrela
