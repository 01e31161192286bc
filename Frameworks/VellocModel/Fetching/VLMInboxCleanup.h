#pragma once
// The inbox clean-up: the inbox items that have what the database's setting
// asks for (VLMDataStoreCaches::requiredRelationshipToProcessInboxItem; by
// default a project) leave the inbox. One given a project goes on in it;
// one with only a tag goes into the database's single-actions project (made
// when missing). The application runs it with every clean-up of the store
// (a switch of perspective, closing the window), so an item a person gives a
// project keeps its row while they work in the inbox.

class VLMXMLDataStore;

// One undo step ("Clean Up") when anything moved; answers how many items left.
int VLMCleanUpInbox(VLMXMLDataStore* store);
