// The schema script the native store embeds; the page reads the very same file as text.
import nativeSchemaScript from '../../../src/db/schema/schema.sql?raw';

export { nativeSchemaScript };
