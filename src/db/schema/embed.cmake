# The schema script is compiled into the program as a raw string literal; editing the .sql file
# re-runs the configure step, which rewrites the generated include.
set(KOVA_SCHEMA_SOURCE ${CMAKE_SOURCE_DIR}/src/db/schema/schema.sql)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVA_SCHEMA_SOURCE})
file(READ ${KOVA_SCHEMA_SOURCE} KOVA_SCHEMA_SQL)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/db/schema_sql.inc
     CONTENT "R\"kova_schema(@KOVA_SCHEMA_SQL@)kova_schema\"\n" @ONLY)
