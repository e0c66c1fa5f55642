#pragma once

#include "map/PlaceSearchResult.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// The map page's place search: a new geocoder client for every search.
class PlaceSearchService {
public:
    // The ".env" geocoder unless a base address is given.
    explicit PlaceSearchService(QString baseUrl = {}) : m_base(std::move(baseUrl)) {}
    // None when the search failed (PlaceSearchClient::search).
    QCoro::Task<std::optional<std::vector<PlaceSearchResult>>> search(QString text) const;

private:
    QString m_base;
};

} // namespace dv
