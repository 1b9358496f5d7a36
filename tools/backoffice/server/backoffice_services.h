#pragma once
// Everything a request handler may use, owned in one place: the database and its stores, the pictures,
// the faults in force and the journal of requests.

#include "admin/fault_plan.h"
#include "admin/request_journal.h"
#include "api/site_files.h"
#include "store/activities_store.h"
#include "store/backoffice_database.h"
#include "store/catalogue_store.h"
#include "store/demo_seed.h"
#include "store/merchant_accounts.h"
#include "store/report_queries.h"
#include "store/sales_store.h"
#include "store/server_clock.h"

struct BackofficeServices {
    explicit BackofficeServices(const QString& dataFolder)
        : database(dataFolder),
          accounts(database.sql(), clock),
          catalogue(database.sql(), clock),
          sales(database.sql(), clock),
          activities(database.sql(), clock),
          reports(database.sql()),
          files(accounts, catalogue)
    {
    }

    BackofficeDatabase database;
    ServerClock clock;
    MerchantAccounts accounts;
    CatalogueStore catalogue;
    SalesStore sales;
    ActivitiesStore activities;
    ReportQueries reports;
    SiteFiles files;
    FaultPlan faults;
    RequestJournal journal;
};
