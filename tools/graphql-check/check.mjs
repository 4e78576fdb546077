// Validates every GraphQL document the program sends against GitHub's public schema, as npm's
// @octokit/graphql-schema ships it.
//   node check.mjs <path to graphql-documents>   (or a JSON file of name -> document)
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';

let graphql, octokit;
try {
  graphql = await import('graphql');
  octokit = await import('@octokit/graphql-schema');
} catch (error) {
  console.error('graphql-check: run `npm ci` in tools/graphql-check first (' + error.message + ')');
  process.exit(2);
}
const { buildClientSchema, parse, validate, Kind } = graphql;

const source = process.argv[2];
if (!source) {
  console.error('usage: node check.mjs <graphql-documents program or JSON file>');
  process.exit(2);
}
const isProgram = (statSync(source).mode & 0o111) !== 0 && !source.endsWith('.json');
const text = isProgram ? execFileSync(source, { encoding: 'utf8' }) : readFileSync(source, 'utf8');
const documents = JSON.parse(text);

const schema = buildClientSchema(octokit.schema.json);
const expected = 18;
let failures = 0;
const names = Object.keys(documents);
if (names.length !== expected) {
  console.error(`expected ${expected} documents, found ${names.length}`);
  failures++;
}
for (const name of names) {
  let ast;
  try {
    ast = parse(documents[name]);
  } catch (error) {
    console.error(`${name}: does not parse: ${error.message}`);
    failures++;
    continue;
  }
  const operations = ast.definitions.filter((d) => d.kind === Kind.OPERATION_DEFINITION);
  if (ast.definitions.length !== 1 || operations.length !== 1 || operations[0].name?.value !== name) {
    console.error(`${name}: must be one operation named ${name}`);
    failures++;
  }
  const errors = validate(schema, ast);
  for (const error of errors) {
    console.error(`${name}: ${error.message}`);
    failures++;
  }
  if (errors.length === 0) console.log(`ok ${name}`);
}
if (failures > 0) {
  console.error(`${failures} problem(s)`);
  process.exit(1);
}
console.log(`all ${names.length} documents are valid against GitHub's schema`);
