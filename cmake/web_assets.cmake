# The packed web assets. Filled in by the asset packer; empty until the web build is wired.
set(KOVA_ASSET_SOURCES "")
