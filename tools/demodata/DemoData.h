#pragma once

#include "CivilDate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Sobrela {

class SplitMix64;

// A reproducible sales database for tests, benchmarks and the demo: staff, products,
// customers, price tables with standing and dated prices, payment forms, and orders of
// the last 90 days with their items. The data deliberately holds the awkward cases the
// program meets in real databases: unflagged orders and left-out order types, items of
// another salesperson than their order's, orders whose price table or payment form has
// no register row, products missing from a price table, a duplicated price row, and
// recorded table prices that are right, zero, NULL or wrong.
class DemoData
{
public:
    struct Options
    {
        std::uint64_t seed = 1;
        CivilDate today;
        long items = 10000;
        // Extra items of one salesperson that the item search lists, all within the
        // last 30 days; for benchmarks.
        long bulkItems = 0;
        int bulkSalesperson = 0;
    };

    explicit DemoData(const Options &options);

    // SQL for the mariadb client: multi-row INSERTs into the nine tables, in one
    // transaction. The tables must exist and be empty.
    void writeSql(std::ostream &out) const;

private:
    struct Staff
    {
        int code;
        std::string name;
        char commission;
        int orderWeight;
    };
    struct Product
    {
        int code;
        std::string description;
        std::int64_t cents;
    };
    struct Customer
    {
        std::int64_t code;
        std::string name;
    };
    struct PriceTable
    {
        int code;
        std::string name;
        std::optional<int> padrao;
        int permille; // table price relative to the product's own price
        int orderWeight;
        bool registered; // has a row in cadtabprecos
    };
    struct PaymentForm
    {
        int code;
        std::string name;
        std::optional<std::int64_t> surcharge; // ten-thousandths of a percent point
        int orderWeight;
        bool registered; // has a row in cadformapagamento
    };
    struct TablePrice
    {
        int table;
        int product;
        std::int64_t cents;
    };
    struct Order
    {
        std::int64_t number;
        long day;
        std::int64_t customer;
        int table;
        int form;
        int staff;
        char statistics;
        char type;
        std::optional<long> invoiced;
    };
    struct Item
    {
        std::int64_t code;
        std::size_t order; // index into m_orders
        int product;
        int staff;
        std::int64_t qtMilli;
        std::int64_t unitCents = 0;
        std::optional<std::int64_t> tableCents;
    };
    using DatedKey = std::tuple<int, int, long>; // codtab, codprod, day

    void makeStaff();
    void makeProducts();
    void makeCustomers();
    void makeRegisters();
    void makeStandingPrices();
    void makeOrders();
    void forceOrphanReferences();
    void makeDatedPrices();
    void makeDuplicates();
    void priceItems();
    void makeBulk();

    bool qualifies(const Order &order) const;
    const PriceTable *registeredTable(int code) const;
    const Product &product(int code) const;
    std::int64_t correctTablePrice(const Order &order, int productCode) const;
    void priceItem(SplitMix64 &rng, Item &item) const;

    void writeRegisters(std::ostream &out) const;
    void writePrices(std::ostream &out) const;
    void writeOrders(std::ostream &out) const;

    Options m_options;
    std::vector<Staff> m_staff;
    int m_primaryStaff = 0;
    std::vector<Product> m_products;
    std::map<int, std::size_t> m_productIndex;
    std::vector<Customer> m_customers;
    std::vector<PriceTable> m_tables;
    std::vector<PaymentForm> m_forms;
    std::vector<TablePrice> m_tablePrices;
    std::vector<TablePrice> m_duplicatePrices;
    std::map<std::pair<int, int>, std::int64_t> m_standing; // first row per pair
    std::map<int, std::vector<int>> m_productsInTable;
    std::map<DatedKey, std::int64_t> m_dated;
    std::vector<Order> m_orders;
    std::vector<Item> m_items;
};

} // namespace Sobrela
