#pragma once

class QWidget;

namespace dv {

struct RouteRequest;

// The page of the route "file_list" for the route's "query" text.
QWidget *buildFileListPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
