// The backend's GraphQL schema, read from schema.graphql. Request inputs are opaque JSON values.
import { readFileSync } from 'node:fs';
import { buildSchema, GraphQLScalarType, valueFromASTUntyped } from 'graphql';

const sdl = readFileSync(new URL('../schema.graphql', import.meta.url), 'utf8');

function opaque(name) {
  return {
    serialize: (value) => value,
    parseValue: (value) => value,
    parseLiteral: (ast, variables) => valueFromASTUntyped(ast, variables),
    name,
  };
}

export function loadSchema() {
  const schema = buildSchema(sdl);
  for (const type of Object.values(schema.getTypeMap())) {
    if (type instanceof GraphQLScalarType && !type.name.startsWith('__') && !['String', 'Int', 'Float', 'Boolean', 'ID'].includes(type.name)) {
      Object.assign(type, opaque(type.name));
    }
  }
  return schema;
}
